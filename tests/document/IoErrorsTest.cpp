// The system's error numbers become the program's kinds and texts; those
// without a kind of their own are named in the system's words, never taken
// for one of the program's codes.

#include "Errors.h"
#include "OsFile.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace tovrell;

namespace {

using tovrell::TIoError;

// What one failed call leaves in its exception. The defaulted comparison covers all three members,
// so a case passes only if kind, system number and text match together.
struct TOutcome {
  TIoError Kind;
  int OsError;
  std::string Text;
  bool operator==(const TOutcome&) const = default;
};

// GoogleTest prints both outcomes through this operator when a comparison fails; without it the
// report would show raw bytes.
std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
  return out << static_cast<int>(outcome.Kind) << " " << outcome.OsError << " " << outcome.Text;
}

// Turns the exception into a value the table below can be compared with. Only EInOutError is
// caught, so an exception of another type escapes and fails the test by itself.
TOutcome OutcomeOf(int error, const std::filesystem::path& path) {
  try {
    tovrell::FailWithOsError(error, path);
  } catch (const EInOutError& e) {
    return {e.Kind, e.OsError, e.what()};
  }
  // Reached only if the call returns without throwing. The outcome then has system number 0 and an
  // empty text, which equals no case in the table.
  return {};
}

TEST(IoErrors, SystemErrorsBecomeTheProgramsKindsAndTexts) {
  TTempDir dir;
  const auto inFolder = dir / "missing.tvl";
  // Its parent folder is not created here, so the same ENOENT has to give InvalidFilename for this
  // path and FileNotFound for the one above.
  const auto noFolder = dir / "no-folder" / "missing.tvl";
  struct TCase {
    int Error;
    std::filesystem::path Path;
    TIoError Kind;
    const char* Text;
  };
  const TCase cases[] = {
      {ENOENT, inFolder, TIoError::FileNotFound, "File not found"},
      {ENOENT, noFolder, TIoError::InvalidFilename, "Invalid filename"},
      {ENOTDIR, inFolder, TIoError::InvalidFilename, "Invalid filename"},
      {ENAMETOOLONG, inFolder, TIoError::InvalidFilename, "Invalid filename"},
      {ELOOP, inFolder, TIoError::InvalidFilename, "Invalid filename"},
      {EMFILE, inFolder, TIoError::TooManyOpenFiles, "Too many open files"},
      {ENFILE, inFolder, TIoError::TooManyOpenFiles, "Too many open files"},
      {EACCES, inFolder, TIoError::AccessDenied, "File access denied"},
      {EPERM, inFolder, TIoError::AccessDenied, "File access denied"},
      {EROFS, inFolder, TIoError::AccessDenied, "File access denied"},
      {EISDIR, inFolder, TIoError::AccessDenied, "File access denied"},
      {ETXTBSY, inFolder, TIoError::AccessDenied, "File access denied"},
      {ENOSPC, inFolder, TIoError::DiskFull, "Disk full"},
      {EDQUOT, inFolder, TIoError::DiskFull, "Disk full"},
      // Numbers that equal one of the program's own codes mean nothing of the kind.
      {EIO, inFolder, TIoError::OsError, "I/O error: Input/output error"},
      {EINTR, inFolder, TIoError::OsError, "I/O error: Interrupted system call"},
      {ENETDOWN, inFolder, TIoError::OsError, "I/O error: Network is down"},
      {ENETUNREACH, inFolder, TIoError::OsError, "I/O error: Network is unreachable"},
      {EFBIG, inFolder, TIoError::OsError, "I/O error: File too large"},
  };
  // The expected system number is the input itself: it must survive even where several numbers
  // share one kind, as EMFILE and ENFILE do.
  for (const auto& c : cases)
    EXPECT_EQ(OutcomeOf(c.Error, c.Path), (TOutcome{c.Kind, c.Error, c.Text})) << c.Error << " " << c.Path;
}

// Built from a kind alone, the error takes its text from that kind and keeps OsError at 0. That
// sets this DiskFull apart from one caused by ENOSPC, which has the same kind and text.
TEST(IoErrors, TheProgramsOwnFindingsCarryNoSystemError) {
  for (const auto& [kind, text] : {std::pair{TIoError::ReadBeyondEndOfFile, "Read beyond end of file"},
                                   {TIoError::DiskFull, "Disk full"},
                                   {TIoError::InvalidPictureSize, "Invalid picture size"},
                                   {TIoError::DataAfterPicture, "Unexpected data after picture"}}) {
    const EInOutError error(kind);
    EXPECT_STREQ(error.what(), text);
    EXPECT_EQ(error.OsError, 0);
  }
}

}  // namespace
