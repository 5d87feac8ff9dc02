/*
 * Checks which text the user gets for a caught exception, passed on as an exception_ptr. Memory
 * failures share one text, errors with a system code get the program's wording for that code, and
 * the library's internal messages are replaced, while the program's own errors keep theirs.
 */
#include "Errors.h"
#include "ExceptionText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ios>
#include <new>
#include <system_error>
#include <typeinfo>
#include <stdexcept>
#include <string>

using namespace tovrell;

namespace {

// The type is deduced and the value copied, so the stored exception keeps its exact class and is
// not cut down to a base.
template <class Failure>
std::string textOf(Failure failure) {
  return tovrell::ExceptionText(std::make_exception_ptr(failure));
}

TEST(ExceptionText, RunningOutOfMemoryReadsOutOfMemory) {
  EXPECT_EQ(textOf(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(textOf(std::bad_array_new_length()), "Out of memory");
}

TEST(ExceptionText, TheStandardLibrarysWordingIsNeverShown) {
  const std::string noSuchFile = tovrell::IoErrorText(tovrell::TIoError::OsError, ENOENT);
  // Holding exception_ptr lets unrelated classes share one table. ios_base::failure is itself a
  // system_error, but its default code belongs to the stream category and names no system error,
  // so it ends as "Unknown error".
  const struct {
    std::exception_ptr failure;
    std::string text;
  } cases[] = {
      {std::make_exception_ptr(std::length_error("basic_string::_M_create")), "Out of memory"},
      {std::make_exception_ptr(std::length_error("vector::reserve")), "Out of memory"},
      {std::make_exception_ptr(std::filesystem::filesystem_error(
           "filesystem error: cannot open", std::error_code(ENOENT, std::generic_category()))),
       noSuchFile},
      {std::make_exception_ptr(std::system_error(ENOENT, std::system_category(), "open")), noSuchFile},
      {std::make_exception_ptr(std::ios_base::failure("basic_ios::clear")), "Unknown error"},
      {std::make_exception_ptr(std::out_of_range("vector::_M_range_check")), "Unknown error"},
      {std::make_exception_ptr(std::bad_cast()), "Unknown error"},
  };
  for (const auto& c : cases) EXPECT_EQ(tovrell::ExceptionText(c.failure), c.text);
}

TEST(ExceptionText, OtherFailuresKeepTheirOwnText) {
  EXPECT_EQ(textOf(EInOutError(tovrell::TIoError::FileNotFound)), "File not found");
  EXPECT_EQ(textOf(std::runtime_error("Stream read error")), "Stream read error");
  EXPECT_EQ(textOf(EOutOfMemory()), "Out of memory");
  // Anything can be thrown in C++, and an int has no what() to ask.
  EXPECT_EQ(textOf(42), "Unknown error");
}

}  // namespace
