/*
 * Keeps a recovery copy of a document on disk and finds the copies that ended programs left.
 * TRecoveryCopy has one folder under the root and holds its lock while using it; a write puts new
 * numbered data files there, then replaces the record that names them, then deletes the files no
 * longer named. The record is what makes a folder a copy, so it is written last and removed first.
 * FindLeftRecoveries takes folders whose lock is free, and a TLeftRecovery keeps that lock until
 * it is removed or adopted.
 */
#include "RecoveryCopy.h"

#include "DocumentFile.h"
#include "Errors.h"
#include "FileWriter.h"
#include "OsFile.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <random>
#include <span>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tovrell {

namespace fs = std::filesystem;

namespace {

constexpr char RecordName[] = "record";
constexpr char LockName[] = "lock";
// The picture is handed to the writer in slices, so an abandoned copy stops
// within one of them.
constexpr std::size_t PictureSlice = std::size_t{4} << 20;

std::uint64_t OwnProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<std::uint64_t>(::getpid());
#endif
}

std::int64_t NowMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The number after the first dash of a name made by nextName: kind-12.tvl gives 12. Without a dash
// or digits, as for the empty name of a missing picture, it is 0.
std::uint64_t NumberOf(std::string_view name) {
  const std::size_t dash = name.find('-');
  std::uint64_t number = 0;
  if (dash != std::string_view::npos)
    std::from_chars(name.data() + dash + 1, name.data() + name.size(), number);
  return number;
}

// A file's name as the bytes of its UTF-8, whatever the system's own form.
std::string NameOf(const fs::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

bool IsFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(fs::symlink_status(path, error));
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Makes `folder` and whatever of its parents is missing, readable by the user only.
void MakePrivateFolders(const fs::path& folder) {
#ifdef _WIN32
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) FailWithOsError(error.value(), folder);
#else
  std::error_code error;
  if (fs::is_directory(folder, error)) return;
  if (const fs::path parent = folder.parent_path(); !parent.empty() && parent != folder)
    MakePrivateFolders(parent);
  // EEXIST is accepted because another program may have made the folder since the check above.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) FailWithLastOsError(folder);
#endif
}

std::string RandomHex() {
  std::random_device device;
  const std::uint64_t value =
      (std::uint64_t{device()} << 32) ^ device() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char text[17];
  std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value & 0xFFFFFFFFFFFFull));
  return text;
}

// Removes `folder` with everything in it; its lock goes last but one, so no
// other program takes the folder for a left copy while it is being emptied.
void RemoveLockedFolder(const fs::path& folder, std::optional<TFolderLock>& lock) {
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    // The record first: without it what is left is no copy.
    if (entry->path().filename() == RecordName) fs::remove(entry->path(), error);
  }
  error.clear();
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code ignored;
    if (entry->path().filename() != LockName) fs::remove_all(entry->path(), ignored);
  }
  lock.reset();
  fs::remove_all(folder, error);
}

std::optional<std::string> ReadRecordBytes(const fs::path& path) {
  try {
    TOsFile file = TOsFile::OpenForReading(path);
    // One byte over the limit is asked for, so that a file that is too long shows itself by
    // filling the buffer and is refused rather than cut.
    std::string bytes(MaxRecoveryRecordBytes + 1, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    if (bytes.size() > MaxRecoveryRecordBytes) return std::nullopt;
    return bytes;
  } catch (const EInOutError&) {
    return std::nullopt;
  }
}

// Whether the files a record names read as documents, as far as their heads
// and lengths tell, which costs no picture's memory.
bool CopyFilesCheck(const fs::path& folder, const TRecoveryRecord& record) {
  try {
    ReadDocumentHead(folder / record.BlocksFile);
    if (!record.PictureFile.empty()) ReadDocumentHead(folder / record.PictureFile);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The picture's file is a document of its own, with the blocks in its head. `abort` is looked at
// before each slice, so 10 MiB goes out as 4, 4 and 2 MiB with three looks.
void WritePictureFile(const fs::path& path, const TBlocks& blocks, const TPicture& picture,
                      const std::atomic<bool>& abort) {
  const THeadBytes head = EncodeDocumentHead(blocks, picture);
  const std::span<const std::uint8_t> pixels(picture.Pixels.data(), picture.Pixels.size());
  WriteFileAtomically(path, TPieces([&](const std::function<void(std::span<const std::uint8_t>)>& piece) {
                        piece(head);
                        for (std::size_t at = 0; at < pixels.size(); at += PictureSlice) {
                          if (abort.load()) throw ERecoveryAborted();
                          piece(pixels.subspan(at, std::min(PictureSlice, pixels.size() - at)));
                        }
                      }));
}

}  // namespace

#ifdef _WIN32

// Every failure gives nullopt: no lock file, no access, not a file on disk, or a lock held
// elsewhere. The system frees the lock when the handle closes.
std::optional<TFolderLock> TFolderLock::TryLock(const fs::path& folder, bool create) {
  const HANDLE handle = CreateFileW((folder / LockName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  OVERLAPPED at{};
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      !LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    CloseHandle(handle);
    return std::nullopt;
  }
  return TFolderLock(handle);
}

void TFolderLock::release() noexcept {
  if (handle_ != Closed) CloseHandle(handle_);
  handle_ = Closed;
}
#else

// The flock goes with the open descriptor, so it ends when release() closes that or when the
// process ends, however it ends. Without `create`, a folder that lacks the lock file gives nullopt
// and is left without one.
std::optional<TFolderLock> TFolderLock::TryLock(const fs::path& folder, bool create) {
  // Only a plain file of the folder's own: not a link, nor a pipe that would
  // hold the open up.
  const int fd = ::open((folder / LockName).c_str(),
                        O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return TFolderLock(fd);
}

void TFolderLock::release() noexcept {
  if (handle_ != Closed) ::close(handle_);
  handle_ = Closed;
}
#endif

TFolderLock::TFolderLock(TFolderLock&& other) noexcept : handle_(std::exchange(other.handle_, Closed)) {}

TFolderLock& TFolderLock::operator=(TFolderLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, Closed);
  }
  return *this;
}

TFolderLock::~TFolderLock() { release(); }

TDocumentContents TLeftRecovery::read() const {
  TDocumentContents contents;
  // The blocks come from the blocks file. Those inside the picture file are ignored, as they may
  // be older: a write without a picture leaves that file as it was.
  contents.Blocks = ReadDocumentFile(folder_ / record_.BlocksFile).Blocks;
  if (!record_.PictureFile.empty())
    contents.Picture = std::move(ReadDocumentFile(folder_ / record_.PictureFile).Picture);
  return contents;
}

void TLeftRecovery::remove() {
  std::optional<TFolderLock> lock(std::move(lock_));
  RemoveLockedFolder(folder_, lock);
}

std::vector<TLeftRecovery> FindLeftRecoveries(const fs::path& root) {
  std::vector<TLeftRecovery> found;
  std::error_code error;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path folder = entry->path();
    // Folders being set up are named with a leading dot until they are locked.
    const auto name = folder.filename().native();
    if (name.empty() || name.front() == '.' || !IsFolder(folder)) continue;
    std::optional<TFolderLock> lock = TFolderLock::TryLock(folder, false);
    if (!lock) continue;  // its program runs, or the folder is none of ours
    // The lock is free but there is no record: the program ended while filling the folder or after
    // emptying it, so nothing can be recovered and the remains go.
    if (!Exists(folder / RecordName)) {
      RemoveLockedFolder(folder, lock);
      continue;
    }
    const std::optional<std::string> bytes = ReadRecordBytes(folder / RecordName);
    std::optional<TRecoveryRecord> record = bytes ? DecodeRecoveryRecord(*bytes) : std::nullopt;
    // A copy that cannot be read is passed over but stays on disk; its lock is freed as `lock`
    // leaves scope.
    if (!record || !CopyFilesCheck(folder, *record)) continue;
    found.emplace_back(folder, std::move(*lock), std::move(*record));
  }
  std::stable_sort(found.begin(), found.end(), [](const TLeftRecovery& a, const TLeftRecovery& b) {
    return a.record().SavedAt > b.record().SavedAt;
  });
  return found;
}

TRecoveryCopy::TRecoveryCopy(fs::path root) : root_(std::move(root)) {}

// With a record the folder stays, and the freed lock lets a later FindLeftRecoveries pick it up.
// Call remove() first when the copy is no longer wanted.
TRecoveryCopy::~TRecoveryCopy() {
  if (!record_) removeFolder();
}

void TRecoveryCopy::makeFolder() {
  MakePrivateFolders(root_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::to_string(OwnProcessId()) + "-" + RandomHex();
    const fs::path folder = root_ / name;
    // Looked for beforehand because rename would replace an empty folder of that name.
    if (Exists(folder)) continue;
#ifdef _WIN32
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
      if (GetLastError() == ERROR_ALREADY_EXISTS) continue;
      FailWithLastOsError(folder);
    }
    lock_ = TFolderLock::TryLock(folder, true);
#else
    // Set up under a name the search for left copies passes over, and given
    // its own name only once locked: no other program ever sees it unlocked.
    const fs::path staging = root_ / ("." + name);
    if (::mkdir(staging.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      FailWithLastOsError(staging);
    }
    lock_ = TFolderLock::TryLock(staging, true);
    if (lock_ && ::rename(staging.c_str(), folder.c_str()) != 0) {
      const int failure = errno;
      RemoveLockedFolder(staging, lock_);
      FailWithOsError(failure, folder);
    }
#endif
    if (!lock_) {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      throw EInOutError(TIoError::AccessDenied);
    }
    // Set only now that the lock is held: after a throw above, folder_ is still empty and the next
    // write() starts afresh.
    folder_ = folder;
    counter_ = 0;
    return;
  }
  throw EInOutError(TIoError::AccessDenied);
}

// The counter only rises while a folder is in use, so a new file does not overwrite one that the
// present record names.
std::string TRecoveryCopy::nextName(std::string_view kind) {
  return std::string(kind) + "-" + std::to_string(++counter_) + ".tvl";
}

// `picture` has three meanings: null keeps the picture file of the last write, an empty picture
// drops it, and any other is written to a new file. When writing a data file throws, the old
// record and its files are untouched, and a later call removes the files already written.
void TRecoveryCopy::write(const TBlocks& blocks, const fs::path& document, const TPicture* picture,
                          const std::atomic<bool>& abort) {
  if (!folder_.empty() && !IsFolder(folder_)) {
    // Removed from outside: a new folder can only be given the picture again.
    if (!picture && record_ && !record_->PictureFile.empty()) throw EInOutError(TIoError::FileNotFound);
    folder_.clear();
    lock_.reset();
    record_.reset();
  }
  if (folder_.empty()) makeFolder();
  TRecoveryRecord next;
  next.Document = document;
  next.ProcessId = OwnProcessId();
  if (record_) next.PictureFile = record_->PictureFile;
  if (picture) {
    next.PictureFile.clear();
    if (!picture->empty()) {
      next.PictureFile = nextName(RecoveryPictureKind);
      WritePictureFile(folder_ / next.PictureFile, blocks, *picture, abort);
    }
  }
  next.BlocksFile = nextName(RecoveryBlocksKind);
  WriteDocumentFile(folder_ / next.BlocksFile, blocks, TPicture{});
  next.SavedAt = NowMilliseconds();
  // From here the new files count. Until then the record on disk names the old ones, which is why
  // they are deleted only afterwards.
  WriteFileAtomically(folder_ / RecordName, EncodeRecoveryRecord(next));
  record_ = std::move(next);
  removeUnnamedFiles();
}

// The folder and its lock stay for the next write(). The record is deleted first, so a program
// that ends halfway leaves a folder without one, which FindLeftRecoveries clears away.
void TRecoveryCopy::remove() {
  if (folder_.empty()) return;
  std::error_code error;
  fs::remove(folder_ / RecordName, error);
  record_.reset();
  removeUnnamedFiles();
}

void TRecoveryCopy::adopt(TLeftRecovery left) {
  removeFolder();
  folder_ = std::move(left.folder_);
  lock_ = std::move(left.lock_);
  record_ = std::move(left.record_);
  // Numbering goes on above both files: with numbers 7 and 3 the next name gets 8.
  counter_ = std::max(NumberOf(record_->BlocksFile), NumberOf(record_->PictureFile));
  removeUnnamedFiles();
}

// Without a record_, all files that IsRecoveryFileName accepts for the two kinds go. One that
// cannot be deleted is tried again on the next call.
void TRecoveryCopy::removeUnnamedFiles() const {
  std::error_code error;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = NameOf(entry->path());
    const bool named = record_ && (name == record_->BlocksFile || name == record_->PictureFile);
    if (!named &&
        (IsRecoveryFileName(name, RecoveryBlocksKind) || IsRecoveryFileName(name, RecoveryPictureKind))) {
      std::error_code ignored;
      fs::remove(entry->path(), ignored);
    }
  }
}

void TRecoveryCopy::removeFolder() {
  if (folder_.empty()) return;
  RemoveLockedFolder(folder_, lock_);
  folder_.clear();
  record_.reset();
}

}  // namespace tovrell
