/*
 * Carries one file handle through its life on Windows and on Linux: it is opened, read or written,
 * perhaps flushed, and closed by close() or else by the destructor. Each system has its own
 * definitions of the same methods; only the constructor and the moves at the end are shared. A
 * failed system call goes to FailWithLastOsError or FailWithOsError, which sort the system's code
 * into a TIoError kind and throw, so that code has to be picked up before another call replaces
 * it. Reads and writes loop until the whole count is done, because one system call may do less.
 */
#include "OsFile.h"

#include "Errors.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tovrell {

namespace fs = std::filesystem;

#ifdef _WIN32

// The path is not needed here: Windows has separate codes for a missing file and a missing folder,
// which errno folds into one.
void FailWithOsError(int error, const fs::path&) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND: throw EInOutError(TIoError::FileNotFound, error);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: throw EInOutError(TIoError::InvalidFilename, error);
    case ERROR_TOO_MANY_OPEN_FILES: throw EInOutError(TIoError::TooManyOpenFiles, error);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_WRITE_PROTECT: throw EInOutError(TIoError::AccessDenied, error);
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: throw EInOutError(TIoError::DiskFull, error);
    default: throw EInOutError(TIoError::OsError, error);
  }
}

void FailWithLastOsError(const fs::path& path) { FailWithOsError(static_cast<int>(GetLastError()), path); }

TOsFile TOsFile::OpenForReading(const fs::path& path) {
  TOsFile file(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr),
      path);
  if (!file.isOpen()) FailWithLastOsError(path);
  return file;
}

// OPEN_EXISTING neither creates a missing file nor shortens a longer one; what lies past the
// written bytes stays until truncate() cuts it. Deletion is not shared, so others cannot delete or
// rename the file while this handle is open.
TOsFile TOsFile::OpenForWriting(const fs::path& path) {
  TOsFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
               path);
  if (!file.isOpen()) FailWithLastOsError(path);
  return file;
}

// Works on a duplicate, so closing the returned file leaves the process's own standard handle
// open. Any `which` but 0 means the output.
TOsFile TOsFile::StandardStream(int which) {
  const HANDLE standard = GetStdHandle(which == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  HANDLE copy = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), standard, GetCurrentProcess(), &copy, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    FailWithLastOsError({});
  return TOsFile(copy, "-");
}

std::optional<TOsFile> TOsFile::CreateNew(const fs::path& path, bool) {
  // DELETE lets a file that could not be completed be removed through its handle.
  TOsFile file(CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr),
               path);
  if (file.isOpen()) return file;
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
  FailWithOsError(static_cast<int>(error), path);
}

// Builds names such as tovrell-4120-98765-1.tmp from the process id, the uptime and a counter. The
// counter is atomic and shared by all calls, so two threads within the same tick still get
// different names.
TOsFile TOsFile::CreateTemporary(const fs::path& folder) {
  static std::atomic<unsigned> counter{0};
  for (unsigned attempt = 0;; ++attempt) {
    const fs::path path =
        folder / ("tovrell-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount64()) + "-" + std::to_string(++counter) + ".tmp");
    TOsFile file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr),
                 folder);
    if (file.isOpen()) return file;
    const DWORD error = GetLastError();
    // Only a name clash is worth another try, and after attempts 0 to 100 even that is reported
    // instead of looping on.
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 100)
      FailWithOsError(static_cast<int>(error), folder);
  }
}

bool TOsFile::isOpen() const { return handle_ != Closed; }

TOsFile::~TOsFile() {
  if (isOpen()) CloseHandle(handle_);
}

std::optional<std::uint64_t> TOsFile::diskSize() const {
  if (GetFileType(handle_) != FILE_TYPE_DISK) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle_, &size)) FailWithLastOsError(path_);
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t TOsFile::read(void* buffer, std::size_t size) {
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // ReadFile counts in 32 bits, so large reads go in steps of at most 1 GiB: 2.5 GiB takes steps
    // of 1, 1 and 0.5 GiB when each is filled.
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(handle_, at + done, step, &got, nullptr)) {
      const DWORD error = GetLastError();
      // A pipe whose writer has closed reports a broken pipe rather than zero bytes; both mean the
      // end, and what arrived before it is returned.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
      FailWithOsError(static_cast<int>(error), path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t TOsFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
    const std::uint64_t position = offset + done;
    OVERLAPPED from{};
    // The 64-bit position is handed over in two halves: 0x100000010 becomes Offset 0x10 and
    // OffsetHigh 1.
    from.Offset = static_cast<DWORD>(position);
    from.OffsetHigh = static_cast<DWORD>(position >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_, at + done, step, &got, &from)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      FailWithOsError(static_cast<int>(error), path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void TOsFile::write(const void* buffer, std::size_t size) {
  const auto* at = static_cast<const char*>(buffer);
  while (size > 0) {
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD put = 0;
    if (!WriteFile(handle_, at, step, &put, nullptr)) FailWithLastOsError(path_);
    if (put == 0) throw EInOutError(TIoError::DiskFull);
    at += put;
    size -= put;
  }
}

void TOsFile::flush(bool deviceMayRefuse) {
  if (FlushFileBuffers(handle_)) return;
  const DWORD error = GetLastError();
  if (deviceMayRefuse && (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE)) return;
  FailWithOsError(static_cast<int>(error), path_);
}

void TOsFile::rewind() {
  if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, nullptr, FILE_BEGIN)) FailWithLastOsError(path_);
}

// SetEndOfFile cuts at the file pointer, so the pointer moves first and then stays at `length`,
// whereas the ftruncate used on Linux leaves the position alone. A caller that goes on writing
// must therefore set the position itself, for example with rewind().
void TOsFile::truncate(std::uint64_t length) {
  LARGE_INTEGER position{};
  position.QuadPart = static_cast<LONGLONG>(length);
  if (!SetFilePointerEx(handle_, position, nullptr, FILE_BEGIN) || !SetEndOfFile(handle_))
    FailWithLastOsError(path_);
}

// The handle is given up before the result is known, so when closing fails and this throws, the
// destructor does not close it again.
void TOsFile::close() {
  const HANDLE handle = std::exchange(handle_, Closed);
  if (!CloseHandle(handle)) FailWithLastOsError(path_);
}

#else

namespace {

// Asks about the folder that would hold `path`: /a/b.ods asks for /a, and a bare b.ods, whose
// parent is empty, asks for the current folder.
bool FolderExists(const fs::path& path) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsPipe(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// How long a named pipe may take to get its writer. A writer already waiting
// in its own open() is woken by ours and needs only to be scheduled.
constexpr int WriterGraceMilliseconds = 500;

// Whether a pipe that holds no data has a writer, without taking anything
// from it: copying (tee) from a pipe without writers finds its end, from one
// whose writer has sent nothing yet it would have to wait.
bool HasWriter(int fd) {
  int probe[2];
  if (::pipe2(probe, O_NONBLOCK | O_CLOEXEC) != 0) return true;
  const ssize_t copied = ::tee(fd, probe[1], 1, SPLICE_F_NONBLOCK);
  const int error = errno;
  ::close(probe[0]);
  ::close(probe[1]);
  // 0 is the end of a pipe without writers; 1 means a byte came in meanwhile; -1 with EAGAIN means
  // the pipe is empty but has a writer. Other errors count as no writer.
  return copied != 0 && (copied > 0 || error == EAGAIN);
}

// A pipe that has a writer is read as a stream, however slowly its bytes
// come; one that has none is refused.
void WaitForWriter(int fd) {
  pollfd poll{fd, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&poll, 1, WriterGraceMilliseconds)) < 0)
    if (errno != EINTR) FailWithLastOsError({});
  if (ready == 0 && !HasWriter(fd)) throw EInOutError(TIoError::PipeWithoutWriter);
}

}  // namespace

void FailWithOsError(int error, const fs::path& path) {
  switch (error) {
    case ENOENT:
      // The same error number means a missing file or a missing folder on
      // the way to it; the program tells the two apart.
      throw EInOutError(
          !path.empty() && FolderExists(path) ? TIoError::FileNotFound : TIoError::InvalidFilename, error);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: throw EInOutError(TIoError::InvalidFilename, error);
    case EMFILE:
    case ENFILE: throw EInOutError(TIoError::TooManyOpenFiles, error);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: throw EInOutError(TIoError::AccessDenied, error);
    case ENOSPC:
    case EDQUOT: throw EInOutError(TIoError::DiskFull, error);
    default: throw EInOutError(TIoError::OsError, error);
  }
}

// errno is passed on by value, before the stat call in FolderExists can change it.
void FailWithLastOsError(const fs::path& path) { FailWithOsError(errno, path); }

TOsFile TOsFile::OpenForReading(const fs::path& path) {
  // Never waits in open() for a pipe's other end; the wait, if any, is
  // bounded below.
  TOsFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), path);
  if (!file.isOpen()) FailWithLastOsError(path);
  struct stat st {};
  // Asks the open descriptor rather than the path, so the answer is about the file that was opened
  // even if the name now leads elsewhere.
  if (::fstat(file.handle_, &st) != 0) FailWithLastOsError(path);
  // A folder opens for reading here but is no document.
  if (S_ISDIR(st.st_mode)) throw EInOutError(TIoError::AccessDenied, EISDIR);
  if (S_ISFIFO(st.st_mode)) WaitForWriter(file.handle_);
  // O_NONBLOCK served only the open; left on, reading an empty pipe would fail with EAGAIN, which
  // ReadWhole throws, instead of waiting for the writer.
  file.makeBlocking();
  return file;
}

TOsFile TOsFile::OpenForWriting(const fs::path& path) {
  // A named pipe nobody reads refuses a non-blocking open at once instead of
  // holding the program until a reader comes.
  TOsFile file(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), path);
  if (!file.isOpen()) {
    const int error = errno;
    if (error == ENXIO && IsPipe(path)) throw EInOutError(TIoError::PipeWithoutReader, error);
    FailWithOsError(error, path);
  }
  file.makeBlocking();
  return file;
}

TOsFile TOsFile::StandardStream(int which) {
  TOsFile file(::fcntl(which, F_DUPFD_CLOEXEC, 0), "-");
  if (!file.isOpen()) FailWithLastOsError({});
  return file;
}

void TOsFile::makeBlocking() {
  const int flags = ::fcntl(handle_, F_GETFL);
  if (flags < 0 || ::fcntl(handle_, F_SETFL, flags & ~O_NONBLOCK) != 0) FailWithLastOsError(path_);
}

std::optional<TOsFile> TOsFile::CreateNew(const fs::path& path, bool privateMode) {
  // O_EXCL makes the check for an existing name and the creation one step, so two programs cannot
  // both believe they created the file.
  TOsFile file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, privateMode ? 0600 : 0666),
               path);
  if (file.isOpen()) return file;
  if (errno == EEXIST) return std::nullopt;
  FailWithLastOsError(path);
}

TOsFile TOsFile::CreateTemporary(const fs::path& folder) {
  // A file without a name where the file system offers them; else one that
  // loses its name at once.
  const int anonymous = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (anonymous >= 0) return TOsFile(anonymous, folder);
  // These three errors are taken to mean that O_TMPFILE is not supported here, and a named file is
  // tried; others are final. The added "." makes FolderExists look at `folder` itself rather than
  // at its parent.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) FailWithLastOsError(folder / ".");
  std::string name = (folder / "tovrell-XXXXXX").native();
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named < 0) FailWithLastOsError(folder / ".");
  ::unlink(name.c_str());
  return TOsFile(named, folder);
}

bool TOsFile::isOpen() const { return handle_ >= 0; }

TOsFile::~TOsFile() {
  if (isOpen()) ::close(handle_);
}

std::optional<std::uint64_t> TOsFile::diskSize() const {
  struct stat st {};
  if (::fstat(handle_, &st) != 0) FailWithLastOsError(path_);
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

// Reads until `size` bytes are there or the file ends, each step through
// `step(at, count, done)`, as read(2) answers.
template <typename Step>
std::size_t ReadWhole(const std::filesystem::path& path, void* buffer, std::size_t size, Step&& step) {
  auto* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    // A short count is no end: a pipe asked for 10 bytes may give 4, then 6. Only 0 ends the loop
    // early, so a result below `size` tells the caller that the file ended.
    const ssize_t got = step(at + done, size - done, done);
    if (got < 0) {
      if (errno == EINTR) continue;
      FailWithLastOsError(path);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace

std::size_t TOsFile::read(void* buffer, std::size_t size) {
  return ReadWhole(path_, buffer, size,
                   [this](char* at, std::size_t count, std::size_t) { return ::read(handle_, at, count); });
}

std::size_t TOsFile::readAt(std::uint64_t offset, void* buffer, std::size_t size) {
  return ReadWhole(path_, buffer, size, [this, offset](char* at, std::size_t count, std::size_t done) {
    // `done` moves the offset along: from 100, after 30 bytes, the next step reads at 130.
    return ::pread(handle_, at, count, static_cast<off_t>(offset + done));
  });
}

void TOsFile::write(const void* buffer, std::size_t size) {
  const auto* at = static_cast<const char*>(buffer);
  while (size > 0) {
    const ssize_t put = ::write(handle_, at, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      FailWithLastOsError(path_);
    }
    // A write that stores nothing while reporting no error: the medium is full.
    if (put == 0) throw EInOutError(TIoError::DiskFull);
    at += put;
    size -= static_cast<std::size_t>(put);
  }
}

void TOsFile::flush(bool deviceMayRefuse) {
  if (::fsync(handle_) == 0) return;
  // A pipe or terminal has no medium to wait for and refuses the call; where the caller did not
  // allow for that, it is an error like the others.
  if (deviceMayRefuse && (errno == EINVAL || errno == EROFS || errno == ENOTSUP)) return;
  FailWithLastOsError(path_);
}

void TOsFile::rewind() {
  if (::lseek(handle_, 0, SEEK_SET) != 0) FailWithLastOsError(path_);
}

void TOsFile::truncate(std::uint64_t length) {
  while (::ftruncate(handle_, static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) FailWithLastOsError(path_);
  }
}

void TOsFile::close() {
  // The descriptor is gone after close() whatever it reports, so it is never
  // closed a second time.
  const int fd = std::exchange(handle_, Closed);
  if (::close(fd) != 0 && errno != EINTR) FailWithLastOsError(path_);
}

#endif

TOsFile::TOsFile(THandle handle, fs::path path) : handle_(handle), path_(std::move(path)) {}

TOsFile::TOsFile(TOsFile&& other) noexcept
    : handle_(std::exchange(other.handle_, Closed)), path_(std::move(other.path_)) {}

// Swaps, so the file held before stays open inside `other` until that is closed or destroyed. When
// the moment of its closing matters, call close() first.
TOsFile& TOsFile::operator=(TOsFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(path_, other.path_);
  return *this;
}

}  // namespace tovrell
