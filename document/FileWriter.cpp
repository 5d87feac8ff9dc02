#include "FileWriter.h"

#include "Errors.h"
#include "OsFile.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tovrell {

namespace fs = std::filesystem;

namespace {

using TParts = std::span<const std::span<const std::uint8_t>>;

TPieces PiecesOf(TParts parts) {
  return [parts](const std::function<void(std::span<const std::uint8_t>)>& piece) {
    for (const auto& part : parts) piece(part);
  };
}

// Temporary files are named "<target>.tovrell-<process>-<random>": the
// target's name (shortened) says where a leftover came from, the process
// whether the save that made it can still be running.
constexpr std::string_view TemporaryMark = ".tovrell-";

unsigned long ProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

fs::path TemporaryNameFor(const fs::path& target, unsigned attempt) {
  static std::atomic<unsigned long long> counter{0};
  thread_local std::mt19937_64 random{
      std::random_device{}() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count())};
  const unsigned long long value = random() ^ (++counter * 0x9E3779B97F4A7C15ull) ^ attempt;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, "%.*s%lu-%012llx", static_cast<int>(TemporaryMark.size()),
                TemporaryMark.data(), ProcessId(), value & 0xFFFFFFFFFFFFull);
  auto name = target.filename().native();
  if (name.size() > 100) name.resize(100);
  fs::path temp = target.parent_path() / fs::path(name);
  temp += suffix;
  return temp;
}

// The file a save through `path` writes: symbolic links are followed to the
// end, also when the last one points at a file that does not exist yet, so
// the links stay and the file they name gets the contents.
fs::path FollowLinks(fs::path path) {
  for (int hops = 0;; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
    // As many links as the system itself follows before it gives up.
    if (hops == 40) {
#ifdef _WIN32
      throw EInOutError(TIoError::InvalidFilename, ERROR_CANT_RESOLVE_FILENAME);
#else
      throw EInOutError(TIoError::InvalidFilename, ELOOP);
#endif
    }
    const fs::path next = fs::read_symlink(path, error);
    if (error) FailWithOsError(error.value(), path);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}

struct TTarget {
  fs::path Path;
  bool Exists = false;
  // A device or a pipe cannot be replaced by a file: it is written as it is.
  bool Device = false;
  // A link to a file that does not exist yet, which the system's own calls
  // follow but the library cannot read: the file is created through it.
  bool DanglingLink = false;
#ifndef _WIN32
  struct stat Status {};
#endif
};

// Writes every piece; answers how many bytes that made.
std::uint64_t WriteParts(TOsFile& file, const TPieces& parts) {
  std::uint64_t length = 0;
  parts([&](std::span<const std::uint8_t> part) {
    file.write(part.data(), part.size());
    length += part.size();
  });
  return length;
}

#ifdef _WIN32

// Refuses a target that may not be written before anything is created: the
// final replacement would otherwise go ahead regardless.
TTarget ExamineTarget(const fs::path& path) {
  TTarget target{FollowLinks(path)};
  DWORD attributes = GetFileAttributesW(target.Path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return target;
    FailWithOsError(static_cast<int>(error), target.Path);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw EInOutError(TIoError::AccessDenied, ERROR_ACCESS_DENIED);
  const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  // Opening for writing without changing anything tells whether the file's
  // permissions or another program's sharing would let the program write it.
  const HANDLE probe =
      CreateFileW(target.Path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (link && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) {
      target.DanglingLink = true;
      return target;
    }
    FailWithOsError(static_cast<int>(error), target.Path);
  }
  target.Device = GetFileType(probe) != FILE_TYPE_DISK;
  if (!target.Device && link) {
    // The system names the file the link reaches; that file is replaced.
    std::wstring resolved(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(probe, resolved.data(),
                                                   static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    if (length > 0 && length < resolved.size()) {
      target.Path = fs::path(resolved.substr(0, length));
      attributes = GetFileAttributesW(target.Path.c_str());
    }
  }
  CloseHandle(probe);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    throw EInOutError(TIoError::AccessDenied, ERROR_ACCESS_DENIED);
  target.Exists = true;
  return target;
}

// There is no former file to keep: the new one is written where the link
// points, and removed again if that fails.
void WriteThroughDanglingLink(const TTarget& target, const TPieces& parts) {
  std::optional<TOsFile> file = TOsFile::CreateNew(target.Path, false);
  if (!file) throw EInOutError(TIoError::AccessDenied, ERROR_FILE_EXISTS);
  try {
    WriteParts(*file, parts);
    file->flush(false);
  } catch (...) {
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(file->handle(), FileDispositionInfo, &dispose, sizeof dispose);
    throw;
  }
  file->close();
}

void AdoptPermissions(TOsFile&, const TTarget&) {}

// ReplaceFileW keeps what belongs to the file rather than to its contents:
// its security, attributes, alternate streams and creation time.
void ReplaceTarget(const fs::path& temp, const TTarget& target) {
  if (target.Exists &&
      ReplaceFileW(target.Path.c_str(), temp.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr))
    return;
  if (target.Exists && GetLastError() != ERROR_FILE_NOT_FOUND) FailWithLastOsError(target.Path);
  if (!MoveFileExW(temp.c_str(), target.Path.c_str(), MOVEFILE_WRITE_THROUGH))
    FailWithLastOsError(target.Path);
}

void RemoveQuietly(const fs::path& path) { DeleteFileW(path.c_str()); }

void SyncFolder(const fs::path&) {}

#else

// Refuses a target that may not be written before anything is created: the
// final rename would otherwise replace a read-only file regardless of its mode.
TTarget ExamineTarget(const fs::path& path) {
  TTarget target{FollowLinks(path)};
  if (::stat(target.Path.c_str(), &target.Status) != 0) {
    if (errno == ENOENT) return target;
    FailWithLastOsError(target.Path);
  }
  target.Exists = true;
  if (S_ISDIR(target.Status.st_mode)) throw EInOutError(TIoError::AccessDenied, EISDIR);
  target.Device = !S_ISREG(target.Status.st_mode);
  if (!target.Device && ::faccessat(AT_FDCWD, target.Path.c_str(), W_OK, AT_EACCESS) != 0)
    FailWithLastOsError(target.Path);
  return target;
}

// The replacement keeps the former file's owner and mode where the process
// may set them; failing that it stays the process's own private file.
void AdoptPermissions(TOsFile& temp, const TTarget& target) {
  if (!target.Exists) return;
  if (::fchown(temp.handle(), target.Status.st_uid, target.Status.st_gid) != 0) {
    [[maybe_unused]] const int ignored =
        ::fchown(temp.handle(), static_cast<uid_t>(-1), target.Status.st_gid);
  }
  [[maybe_unused]] const int ignored = ::fchmod(temp.handle(), target.Status.st_mode & 07777);
}

void ReplaceTarget(const fs::path& temp, const TTarget& target) {
  if (::rename(temp.c_str(), target.Path.c_str()) != 0) FailWithLastOsError(target.Path);
}

void RemoveQuietly(const fs::path& path) { ::unlink(path.c_str()); }

// The process a temporary file's name names, when the name is one of ours.
std::optional<pid_t> MakerOf(const std::string& name) {
  const std::size_t mark = name.rfind(TemporaryMark);
  if (mark == std::string::npos) return std::nullopt;
  const std::string_view rest = std::string_view(name).substr(mark + TemporaryMark.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || rest.size() - dash - 1 != 12) return std::nullopt;
  pid_t pid = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9' || pid > 99999999) return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  for (const char c : rest.substr(dash + 1))
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return pid;
}

// A save that was killed before it could tidy up leaves its temporary file
// behind; the next save into the folder removes those of ours whose process
// is gone. Only the user's own files, and only plain files, are touched.
void RemoveLeftovers(const fs::path& target) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::optional<pid_t> maker = MakerOf(entry->path().filename().native());
    if (!maker || (::kill(*maker, 0) == 0 || errno != ESRCH)) continue;
    struct stat st {};
    if (::lstat(entry->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(entry->path().c_str());
  }
}

// A file in the target's folder that has no name yet (O_TMPFILE), where the
// file system offers them: a save killed while writing it leaves nothing.
std::optional<TOsFile> CreateAnonymous(const fs::path& target, bool privateMode) {
  const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  // Naming it later goes through /proc, without which it could never be named.
  if (::access("/proc/self/fd", X_OK) != 0) return std::nullopt;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, privateMode ? 0600 : 0666);
  if (fd < 0) return std::nullopt;
  return TOsFile::Adopt(fd, target);
}

// Gives an anonymous file a name beside `target`, once it is complete.
fs::path NameAnonymous(const TOsFile& file, const fs::path& target) {
  const std::string self = "/proc/self/fd/" + std::to_string(file.handle());
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = TemporaryNameFor(target, attempt);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return candidate;
    if (errno != EEXIST) FailWithLastOsError(candidate);
  }
  throw EInOutError(TIoError::AccessDenied, EEXIST);
}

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
  explicit TTemporaryFile(const TTarget& target) {
#ifndef _WIN32
    RemoveLeftovers(target.Path);
    // Private until it has the former file's mode, which may be stricter
    // than the umask's.
    if (auto file = CreateAnonymous(target.Path, target.Exists)) {
      File = std::move(*file);
      return;
    }
#endif
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      fs::path candidate = TemporaryNameFor(target.Path, attempt);
      if (auto file = TOsFile::CreateNew(candidate, target.Exists)) {
        File = std::move(*file);
        Path = std::move(candidate);
        return;
      }
    }
#ifdef _WIN32
    throw EInOutError(TIoError::AccessDenied, ERROR_FILE_EXISTS);
#else
    throw EInOutError(TIoError::AccessDenied, EEXIST);
#endif
  }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;
  ~TTemporaryFile() {
    if (Committed) return;
    File = TOsFile();
    if (!Path.empty()) RemoveQuietly(Path);
  }

  // Completes the file and gives it the name the replacement takes it from.
  void close(const TTarget& target) {
#ifndef _WIN32
    if (Path.empty()) Path = NameAnonymous(File, target.Path);
#else
    (void)target;
#endif
    File.close();
  }

  TOsFile File;
  fs::path Path;  // empty while the file has no name
  bool Committed = false;
};

// Writes over the target where it stands. The old contents are cut off only
// once the new ones are on the medium, so a failure leaves at worst a mix of
// new and old bytes, never a file emptied in advance.
void WriteInPlace(const TTarget& target, const TPieces& parts) {
  TOsFile file = TOsFile::OpenForWriting(target.Path);
  const std::uint64_t length = WriteParts(file, parts);
  file.flush(target.Device);
  if (!target.Device) {
    file.truncate(length);
    file.flush(false);
  }
  file.close();
}

// A save whose temporary file the folder refuses, or whose replacement it
// refuses (a read-only folder, a sticky one holding another user's file), can
// still write an existing file that the user may write.
bool FolderRefused(const EInOutError& error, const TTarget& target) {
  return target.Exists && error.Kind == TIoError::AccessDenied;
}

}  // namespace

void WriteFileAtomically(const fs::path& path, TParts parts) { WriteFileAtomically(path, PiecesOf(parts)); }

void WriteFileAtomically(const fs::path& path, const TPieces& parts) {
  const TTarget target = ExamineTarget(path);
  if (target.Device) return WriteInPlace(target, parts);
#ifdef _WIN32
  if (target.DanglingLink) return WriteThroughDanglingLink(target, parts);
#endif
  std::optional<TTemporaryFile> temp;
  try {
    temp.emplace(target);
  } catch (const EInOutError& error) {
    if (!FolderRefused(error, target)) throw;
    return WriteInPlace(target, parts);
  }
  AdoptPermissions(temp->File, target);
  WriteParts(temp->File, parts);
  temp->File.flush(false);
  temp->close(target);
  try {
    ReplaceTarget(temp->Path, target);
  } catch (const EInOutError& error) {
    if (!FolderRefused(error, target)) throw;
    temp.reset();
    return WriteInPlace(target, parts);
  }
  temp->Committed = true;
  SyncFolder(target.Path);
}

void WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}};
  WriteFileAtomically(path, parts);
}

void WriteOpenFile(TOsFile& file, TParts parts) { WriteOpenFile(file, PiecesOf(parts)); }

void WriteOpenFile(TOsFile& file, const TPieces& parts) {
  WriteParts(file, parts);
  // A pipe or a terminal cannot be synced; a file behind a redirection can.
  file.flush(true);
}

void WriteOpenFile(TOsFile& file, std::string_view bytes) {
  const std::span<const std::uint8_t> parts[] = {
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}};
  WriteOpenFile(file, parts);
}

}  // namespace tovrell
