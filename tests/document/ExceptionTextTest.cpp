#include "Errors.h"
#include "ExceptionText.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

namespace {

template <class Failure>
std::string textOf(Failure failure) {
  return tovrell::ExceptionText(std::make_exception_ptr(failure));
}

TEST(ExceptionText, RunningOutOfMemoryReadsOutOfMemory) {
  EXPECT_EQ(textOf(std::bad_alloc()), "Out of memory");
  EXPECT_EQ(textOf(std::bad_array_new_length()), "Out of memory");
}

TEST(ExceptionText, OtherFailuresKeepTheirOwnText) {
  EXPECT_EQ(textOf(EInOutError(tovrell::TIoError::FileNotFound)), "File not found");
  EXPECT_EQ(textOf(std::runtime_error("Stream read error")), "Stream read error");
  EXPECT_EQ(textOf(EOutOfMemory()), "Out of memory");
  EXPECT_EQ(textOf(42), "Unknown error");
}

}  // namespace
