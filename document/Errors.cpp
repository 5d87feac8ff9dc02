/*
 * Turns a failure's kind into the text the user reads. Kinds with a fixed text ignore the system's
 * error number; OsError passes it on to be worded by the operating system, on Windows through a
 * message converted to UTF-8, elsewhere by strerror.
 */
#include "Errors.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovrell {

namespace {

// The system's own words for an error that the program has no text of its own for.
std::string OsErrorText(int error) {
#ifdef _WIN32
  wchar_t* message = nullptr;
  // The system allocates the buffer, so the pointer's own address is passed and the memory goes
  // back through LocalFree. Inserts such as %1 stay as they stand, since no arguments are
  // supplied.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      static_cast<DWORD>(error), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
      reinterpret_cast<LPWSTR>(&message), 0, nullptr);
  std::string text;
  if (length > 0) {
    // The first call only measures; as the length is given, no terminating zero is counted.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, message, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  }
  if (message) LocalFree(message);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // When no message is found for 12345, say, the user still reads "I/O error 12345".
  if (text.empty()) return "I/O error " + std::to_string(error);
  return "I/O error: " + text;
#else
  return std::string("I/O error: ") + std::strerror(error);
#endif
}

}  // namespace

std::string IoErrorText(TIoError kind, int osError) {
  switch (kind) {
    case TIoError::FileNotFound: return "File not found";
    case TIoError::InvalidFilename: return "Invalid filename";
    case TIoError::TooManyOpenFiles: return "Too many open files";
    case TIoError::AccessDenied: return "File access denied";
    case TIoError::ReadBeyondEndOfFile: return "Read beyond end of file";
    case TIoError::DiskFull: return "Disk full";
    case TIoError::InvalidPictureSize: return "Invalid picture size";
    case TIoError::DataAfterPicture: return "Unexpected data after picture";
    case TIoError::PipeWithoutWriter: return "No program is writing to the pipe";
    case TIoError::PipeWithoutReader: return "No program is reading from the pipe";
    case TIoError::OsError: break;
  }
  return OsErrorText(osError);
}

}  // namespace tovrell
