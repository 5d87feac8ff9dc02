#include "DocumentFile.h"

#include "Errors.h"
#include "FileWriter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int FileNotFoundCode = 2;
constexpr int InvalidFilenameCode = 3;
constexpr int TooManyOpenFilesCode = 4;
constexpr int AccessDeniedCode = 5;

// Pixels are read in slices of this size: each slice is zeroed by the vector
// while it is still in the cache and then overwritten by read(), so growing
// the buffer costs next to nothing beyond the read itself.
constexpr std::size_t ReadSlice = std::size_t{1} << 18;

[[noreturn]] void Fail(int code) {
  switch (code) {
    case FileNotFoundCode: throw EInOutError(code, "File not found");
    case InvalidFilenameCode: throw EInOutError(code, "Invalid filename");
    case TooManyOpenFilesCode: throw EInOutError(code, "Too many open files");
    case AccessDeniedCode: throw EInOutError(code, "File access denied");
    case ReadBeyondEndOfFileCode: throw EInOutError(code, "Read beyond end of file");
    case DiskFullCode: throw EInOutError(code, "Disk full");
    case InvalidPictureSizeCode: throw EInOutError(code, "Invalid picture size");
    case DataAfterPictureCode: throw EInOutError(code, "Unexpected data after picture");
    default: throw EInOutError(code, "I/O error " + std::to_string(code));
  }
}

// A name for a temporary file beside `target`. The target's name is kept in
// it (shortened) so a leftover after a crash says where it came from.
fs::path TemporaryNameFor(const fs::path& target, unsigned attempt) {
  static std::atomic<unsigned long long> counter{0};
  thread_local std::mt19937_64 random{
      std::random_device{}() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())};
  const unsigned long long value = random() ^ (++counter * 0x9E3779B97F4A7C15ull) ^ attempt;
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tovrell-%012llx", value & 0xFFFFFFFFFFFFull);
  auto name = target.filename().native();
  if (name.size() > 100) name.resize(100);
  fs::path temp = target.parent_path() / fs::path(name);
  temp += suffix;
  return temp;
}

#ifdef _WIN32

int CodeOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return FileNotFoundCode;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return InvalidFilenameCode;
    case ERROR_TOO_MANY_OPEN_FILES: return TooManyOpenFilesCode;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return AccessDeniedCode;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return DiskFullCode;
    default: return static_cast<int>(error);
  }
}

[[noreturn]] void FailWithLastError(const fs::path&) { Fail(CodeOf(GetLastError())); }

class TFile {
public:
  TFile() = default;
  explicit TFile(HANDLE handle) : handle_(handle) {}
  TFile(TFile&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  TFile& operator=(TFile&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~TFile() {
    if (isOpen()) CloseHandle(handle_);
  }

  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

  static TFile OpenForReading(const fs::path& path) {
    TFile file(CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                           nullptr));
    if (!file.isOpen()) FailWithLastError(path);
    return file;
  }

  static TFile OpenInPlace(const fs::path& path) {
    TFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.isOpen()) FailWithLastError(path);
    return file;
  }

  // Creates `path`, which must not exist yet; nullopt when it does.
  static std::optional<TFile> CreateNew(const fs::path& path) {
    TFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.isOpen()) return file;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return std::nullopt;
    Fail(CodeOf(error));
  }

  // The length of a file on disk; nullopt for pipes and devices.
  std::optional<std::uint64_t> diskSize() const {
    if (GetFileType(handle_) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) Fail(CodeOf(GetLastError()));
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  // Reads until `size` bytes arrived or the file ended; returns the count.
  std::size_t read(void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, at + done, step, &got, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) break;
        Fail(CodeOf(error));
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  void write(const void* buffer, std::size_t size) {
    const auto* at = static_cast<const char*>(buffer);
    while (size > 0) {
      const DWORD step = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
      DWORD put = 0;
      if (!WriteFile(handle_, at, step, &put, nullptr)) Fail(CodeOf(GetLastError()));
      if (put == 0) Fail(DiskFullCode);
      at += put;
      size -= put;
    }
  }

  void flush(bool deviceMayRefuse) {
    if (FlushFileBuffers(handle_)) return;
    const DWORD error = GetLastError();
    if (deviceMayRefuse && (error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE))
      return;
    Fail(CodeOf(error));
  }

  void close() {
    const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
    if (!CloseHandle(handle)) Fail(CodeOf(GetLastError()));
  }

private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct TTarget {
  fs::path Path;
  bool Exists = false;
  bool InPlace = false;
};

// Refuses a target that may not be written before anything is created: the
// final rename would otherwise replace a read-only file regardless.
TTarget ExamineTarget(const fs::path& path) {
  TTarget target{path};
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return target;
    Fail(CodeOf(error));
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) Fail(AccessDeniedCode);
  // Opening for writing without changing anything tells whether the file's
  // permissions or another program's sharing would let the program write it.
  const HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) Fail(CodeOf(GetLastError()));
  target.InPlace = GetFileType(probe) != FILE_TYPE_DISK;
  CloseHandle(probe);
  target.Exists = true;
  return target;
}

void AdoptPermissions(TFile&, const TTarget&) {}

void ReplaceTarget(const fs::path& temp, const fs::path& target) {
  if (!MoveFileExW(temp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail(CodeOf(GetLastError()));
}

void RemoveQuietly(const fs::path& path) { DeleteFileW(path.c_str()); }

void SyncFolder(const fs::path&) {}

#else

bool FolderExists(const fs::path& path) {
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  struct stat st{};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int CodeOf(int error, const fs::path& path) {
  switch (error) {
    case ENOENT:
      // The same error number means a missing file or a missing folder on
      // the way to it; the program tells the two apart.
      return !path.empty() && FolderExists(path) ? FileNotFoundCode : InvalidFilenameCode;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return InvalidFilenameCode;
    case EMFILE:
    case ENFILE: return TooManyOpenFilesCode;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return AccessDeniedCode;
    case ENOSPC:
    case EDQUOT: return DiskFullCode;
    default: return error;
  }
}

[[noreturn]] void FailWithErrno(const fs::path& path) { Fail(CodeOf(errno, path)); }

class TFile {
public:
  TFile() = default;
  explicit TFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}
  TFile(TFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}
  TFile& operator=(TFile&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(path_, other.path_);
    return *this;
  }
  ~TFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  int fd() const { return fd_; }

  static TFile OpenForReading(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) FailWithErrno(path);
    TFile file(fd, path);
    struct stat st{};
    if (::fstat(fd, &st) != 0) FailWithErrno(path);
    // A folder opens for reading here but is no document.
    if (S_ISDIR(st.st_mode)) Fail(AccessDeniedCode);
    return file;
  }

  static TFile OpenInPlace(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) FailWithErrno(path);
    return TFile(fd, path);
  }

  // Creates `path`, which must not exist yet; nullopt when it does. The mode
  // is that of any new file, so the user's umask applies.
  static std::optional<TFile> CreateNew(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return TFile(fd, path);
    if (errno == EEXIST) return std::nullopt;
    FailWithErrno(path);
  }

  // The length of a regular file; nullopt for pipes and devices.
  std::optional<std::uint64_t> diskSize() const {
    struct stat st{};
    if (::fstat(fd_, &st) != 0) FailWithErrno(path_);
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
  }

  // Reads until `size` bytes arrived or the file ended; returns the count.
  std::size_t read(void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(fd_, at + done, size - done);
      if (got < 0) {
        if (errno == EINTR) continue;
        FailWithErrno(path_);
      }
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void write(const void* buffer, std::size_t size) {
    const auto* at = static_cast<const char*>(buffer);
    while (size > 0) {
      const ssize_t put = ::write(fd_, at, size);
      if (put < 0) {
        if (errno == EINTR) continue;
        FailWithErrno(path_);
      }
      // A write that stores nothing while reporting no error: the medium is full.
      if (put == 0) Fail(DiskFullCode);
      at += put;
      size -= static_cast<std::size_t>(put);
    }
  }

  void flush(bool deviceMayRefuse) {
    if (::fsync(fd_) == 0) return;
    if (deviceMayRefuse && (errno == EINVAL || errno == EROFS || errno == ENOTSUP)) return;
    FailWithErrno(path_);
  }

  void close() {
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && errno != EINTR) FailWithErrno(path_);
  }

private:
  int fd_ = -1;
  fs::path path_;
};

struct TTarget {
  fs::path Path;
  bool Exists = false;
  bool InPlace = false;
  struct stat Status{};
};

// Refuses a target that may not be written before anything is created: the
// final rename would otherwise replace a read-only file regardless of its mode.
TTarget ExamineTarget(const fs::path& path) {
  TTarget target{path};
  // Saving through a symbolic link replaces the file it points to, not the link.
  struct stat linkStatus{};
  if (::lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target.Path = resolved;
      std::free(resolved);
    }
  }
  if (::stat(target.Path.c_str(), &target.Status) != 0) {
    if (errno == ENOENT) return target;
    FailWithErrno(target.Path);
  }
  target.Exists = true;
  if (S_ISDIR(target.Status.st_mode)) Fail(AccessDeniedCode);
  if (!S_ISREG(target.Status.st_mode)) {
    // A device or pipe cannot be replaced by a file: it is written as it is.
    target.InPlace = true;
    return target;
  }
  if (::faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0)
    FailWithErrno(target.Path);
  return target;
}

// The replacement keeps the former file's owner and mode where the process
// may set them; failing that it stays the process's own new file.
void AdoptPermissions(TFile& temp, const TTarget& target) {
  if (!target.Exists) return;
  if (::fchown(temp.fd(), target.Status.st_uid, target.Status.st_gid) != 0) {
    [[maybe_unused]] const int ignored = ::fchown(temp.fd(), static_cast<uid_t>(-1),
                                                  target.Status.st_gid);
  }
  [[maybe_unused]] const int ignored = ::fchmod(temp.fd(), target.Status.st_mode & 07777);
}

void ReplaceTarget(const fs::path& temp, const fs::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0) FailWithErrno(target);
}

void RemoveQuietly(const fs::path& path) { ::unlink(path.c_str()); }

// Makes the rename itself durable; a folder that refuses is no reason to fail
// a save whose data is already on disk.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#endif

// The temporary file of one save: removed again unless it became the target.
class TTemporaryFile {
public:
  explicit TTemporaryFile(const fs::path& target) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate = TemporaryNameFor(target, attempt);
      if (auto file = TFile::CreateNew(candidate)) {
        File = std::move(*file);
        Path = std::move(candidate);
        return;
      }
    }
    Fail(AccessDeniedCode);
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() {
    if (Committed) return;
    File = TFile();
    RemoveQuietly(Path);
  }

  TFile File;
  fs::path Path;
  bool Committed = false;
};

std::int32_t Int32At(const std::uint8_t* bytes) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

TDocumentContents ReadDocumentFile(const fs::path& path) {
  TFile file = TFile::OpenForReading(path);
  const std::optional<std::uint64_t> length = file.diskSize();

  std::array<std::uint8_t, PictureOffset> head;
  if (file.read(head.data(), head.size()) != head.size()) Fail(ReadBeyondEndOfFileCode);
  const std::int32_t width = Int32At(head.data() + BlockRecordsSize);
  const std::int32_t height = Int32At(head.data() + BlockRecordsSize + 4);
  if (width < 0 || height < 0) Fail(InvalidPictureSizeCode);
  // Exact: both factors are below 2^31, so the product stays below 2^64.
  const std::uint64_t pictureBytes =
      3 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (pictureBytes > tovrell::MaxPictureBytes) Fail(InvalidPictureSizeCode);
  // A file on disk is measured before the picture's buffer is taken, so a
  // short file never costs the memory its header claims.
  if (length) {
    if (*length < PictureOffset + pictureBytes) Fail(ReadBeyondEndOfFileCode);
    if (*length > PictureOffset + pictureBytes) Fail(DataAfterPictureCode);
  }

  TDocumentContents contents;
  static_assert(sizeof(contents.Blocks.all()) == BlockRecordsSize);
  std::memcpy(contents.Blocks.all().data(), head.data(), BlockRecordsSize);
  contents.Picture.Width = width;
  contents.Picture.Height = height;

  std::vector<std::uint8_t>& pixels = contents.Picture.Pixels;
  const auto total = static_cast<std::size_t>(pictureBytes);
  pixels.reserve(total);
  while (pixels.size() < total) {
    const std::size_t at = pixels.size();
    const std::size_t slice = std::min(ReadSlice, total - at);
    pixels.resize(at + slice);
    if (file.read(pixels.data() + at, slice) != slice) Fail(ReadBeyondEndOfFileCode);
  }
  // Files that are not on disk are only known to be too long once read.
  std::uint8_t extra = 0;
  if (file.read(&extra, 1) != 0) Fail(DataAfterPictureCode);
  file.close();
  return contents;
}

void ReadDocument(const fs::path& path, TDocument& doc) {
  TDocumentContents contents = ReadDocumentFile(path);
  // Nothing below can fail, so the document changes completely or not at all.
  doc.Blocks = contents.Blocks;
  doc.Picture = std::move(contents.Picture);
}

void WriteDocumentFile(const fs::path& path, const TBlocks& blocks, const TPicture& picture) {
  if (picture.Width < 0 || picture.Height < 0 || picture.Pixels.size() != picture.byteCount())
    throw std::invalid_argument("the picture's pixels do not match its dimensions");
  if (picture.byteCount() > tovrell::MaxPictureBytes) Fail(InvalidPictureSizeCode);

  std::array<std::uint8_t, PictureOffset> head;
  std::memcpy(head.data(), blocks.all().data(), BlockRecordsSize);
  std::memcpy(head.data() + BlockRecordsSize, &picture.Width, 4);
  std::memcpy(head.data() + BlockRecordsSize + 4, &picture.Height, 4);
  const std::span<const std::uint8_t> parts[] = {head, picture.Pixels};
  tovrell::WriteFileAtomically(path, parts);
}

namespace tovrell {

void WriteFileAtomically(const fs::path& path, std::span<const std::span<const std::uint8_t>> parts) {
  const TTarget target = ExamineTarget(path);
  if (target.InPlace) {
    TFile file = TFile::OpenInPlace(target.Path);
    for (const auto& part : parts) file.write(part.data(), part.size());
    file.flush(true);
    file.close();
    return;
  }

  TTemporaryFile temp(target.Path);
  AdoptPermissions(temp.File, target);
  for (const auto& part : parts) temp.File.write(part.data(), part.size());
  temp.File.flush(false);
  temp.File.close();
  ReplaceTarget(temp.Path, target.Path);
  temp.Committed = true;
  SyncFolder(target.Path);
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}};
  WriteFileAtomically(path, parts);
}

}  // namespace tovrell
