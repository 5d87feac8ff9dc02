#pragma once
// Failures carry the exact text the user is shown; the window's one guard
// adds the closing full stop where the text needs one.

#include <stdexcept>
#include <string>

namespace tovrell {

// What went wrong with a file. The runtime's own kinds keep the codes it
// gives them; OsError stands for any operating-system error that has no
// kind of its own, and names it by the system's number.
enum class TIoError {
  FileNotFound = 2,
  InvalidFilename = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  ReadBeyondEndOfFile = 100,
  DiskFull = 101,
  InvalidPictureSize = 1000,
  DataAfterPicture = 1001,
  // A named pipe that no program has open at the other end: waiting for one
  // could last forever.
  PipeWithoutWriter = 1002,
  PipeWithoutReader = 1003,
  OsError = -1,
};

// The text shown for `kind`; `osError` (errno on Linux, a system error code
// on Windows) names an OsError.
std::string IoErrorText(TIoError kind, int osError);

// File input and output, with the runtime's texts ("File not found", ...).
class EInOutError : public std::runtime_error {
 public:
  // `osError` is the operating system's error behind the failure, 0 when the
  // program itself found the fault (a short file, a write that stored nothing).
  explicit EInOutError(tovrell::TIoError kind, int osError = 0)
      : std::runtime_error(tovrell::IoErrorText(kind, osError)), Kind(kind), OsError(osError) {}
  const tovrell::TIoError Kind;
  const int OsError;
};

// An output that could not be written, named as the user knows it:
// "cannot write NAME: reason".
class ECannotWrite : public std::runtime_error {
 public:
  ECannotWrite(const std::string& name, const std::string& reason)
      : std::runtime_error("cannot write " + name + ": " + reason) {}
};

// An input that could not be read, named as the user knows it:
// "cannot read NAME: reason".
class ECannotRead : public std::runtime_error {
 public:
  ECannotRead(const std::string& name, const std::string& reason)
      : std::runtime_error("cannot read " + name + ": " + reason) {}
};

// Memory for what a file holds could not be had: "Out of memory".
class EOutOfMemory : public std::runtime_error {
 public:
  EOutOfMemory() : std::runtime_error("Out of memory") {}
  using std::runtime_error::runtime_error;
};

}  // namespace tovrell
