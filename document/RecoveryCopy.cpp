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

constexpr std::string_view RecordHeader = "Tovrell recovery 1";
constexpr char RecordName[] = "record";
constexpr char LockName[] = "lock";
constexpr std::string_view BlocksKind = "blocks";
constexpr std::string_view PictureKind = "picture";
// A record holds a path and a few numbers; anything longer is not one of ours.
constexpr std::size_t MaxRecordBytes = 64 * 1024;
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

// "blocks-12.tvl" for kind "blocks": the only names a record may give.
bool IsCopyFileName(std::string_view name, std::string_view kind) {
  if (name.size() <= kind.size() + 5 || name.substr(0, kind.size()) != kind || name[kind.size()] != '-' ||
      !name.ends_with(".tvl"))
    return false;
  const std::string_view digits = name.substr(kind.size() + 1, name.size() - kind.size() - 5);
  return digits.size() <= 19 &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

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

bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      if (NeedsEscape(c)) return std::nullopt;
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

template <class Number>
std::optional<Number> DecimalOf(std::string_view text) {
  Number value{};
  if (text.empty() || text.size() > 19 || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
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
    std::string bytes(MaxRecordBytes + 1, '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    if (bytes.size() > MaxRecordBytes) return std::nullopt;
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

std::string EncodeRecoveryRecord(const TRecoveryRecord& record) {
  std::string document;
  const std::u8string path = record.Document.u8string();
  for (const char8_t unit : path) {
    const auto c = static_cast<unsigned char>(unit);
    if (NeedsEscape(c)) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      document += escaped;
    } else {
      document += static_cast<char>(c);
    }
  }
  std::string text(RecordHeader);
  text += "\npid " + std::to_string(record.ProcessId);
  text += "\nsaved " + std::to_string(record.SavedAt);
  text += "\ndocument " + document;
  text += "\nblocks " + record.BlocksFile;
  text += "\npicture " + record.PictureFile;
  text += '\n';
  return text;
}

std::optional<TRecoveryRecord> DecodeRecoveryRecord(std::string_view bytes) {
  if (bytes.size() > MaxRecordBytes || !bytes.ends_with('\n')) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  constexpr std::string_view Keys[] = {"pid ", "saved ", "document ", "blocks ", "picture "};
  if (lines.size() != 1 + std::size(Keys) || lines[0] != RecordHeader) return std::nullopt;
  std::string_view values[std::size(Keys)];
  for (std::size_t i = 0; i < std::size(Keys); ++i) {
    if (!lines[i + 1].starts_with(Keys[i])) return std::nullopt;
    values[i] = lines[i + 1].substr(Keys[i].size());
  }
  TRecoveryRecord record;
  const auto pid = DecimalOf<std::uint64_t>(values[0]);
  const auto saved = DecimalOf<std::int64_t>(values[1]);
  const auto document = Unescaped(values[2]);
  if (!pid || !saved || !document || !IsCopyFileName(values[3], BlocksKind) ||
      (!values[4].empty() && !IsCopyFileName(values[4], PictureKind)))
    return std::nullopt;
  record.ProcessId = *pid;
  record.SavedAt = *saved;
  try {
    record.Document = fs::path(std::u8string(document->begin(), document->end()));
  } catch (const std::exception&) {
    return std::nullopt;  // not a name this system's paths can hold
  }
  record.BlocksFile = values[3];
  record.PictureFile = values[4];
  return record;
}

#ifdef _WIN32
namespace {
void* const ClosedLock = INVALID_HANDLE_VALUE;
}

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
  if (handle_ != ClosedLock) CloseHandle(handle_);
  handle_ = ClosedLock;
}
#else
namespace {
constexpr int ClosedLock = -1;
}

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
  if (handle_ != ClosedLock) ::close(handle_);
  handle_ = ClosedLock;
}
#endif

TFolderLock::TFolderLock(TFolderLock&& other) noexcept : handle_(std::exchange(other.handle_, ClosedLock)) {}

TFolderLock& TFolderLock::operator=(TFolderLock&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, ClosedLock);
  }
  return *this;
}

TFolderLock::~TFolderLock() { release(); }

TDocumentContents TLeftRecovery::read() const {
  TDocumentContents contents;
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
    if (!Exists(folder / RecordName)) {
      RemoveLockedFolder(folder, lock);
      continue;
    }
    const std::optional<std::string> bytes = ReadRecordBytes(folder / RecordName);
    std::optional<TRecoveryRecord> record = bytes ? DecodeRecoveryRecord(*bytes) : std::nullopt;
    if (!record || !CopyFilesCheck(folder, *record)) continue;
    found.emplace_back(folder, std::move(*lock), std::move(*record));
  }
  std::stable_sort(found.begin(), found.end(), [](const TLeftRecovery& a, const TLeftRecovery& b) {
    return a.record().SavedAt > b.record().SavedAt;
  });
  return found;
}

TRecoveryCopy::TRecoveryCopy(fs::path root) : root_(std::move(root)) {}

TRecoveryCopy::~TRecoveryCopy() {
  if (!record_) removeFolder();
}

void TRecoveryCopy::makeFolder() {
  MakePrivateFolders(root_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = std::to_string(OwnProcessId()) + "-" + RandomHex();
    const fs::path folder = root_ / name;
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
    folder_ = folder;
    counter_ = 0;
    return;
  }
  throw EInOutError(TIoError::AccessDenied);
}

std::string TRecoveryCopy::nextName(std::string_view kind) {
  return std::string(kind) + "-" + std::to_string(++counter_) + ".tvl";
}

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
      next.PictureFile = nextName(PictureKind);
      WritePictureFile(folder_ / next.PictureFile, blocks, *picture, abort);
    }
  }
  next.BlocksFile = nextName(BlocksKind);
  WriteDocumentFile(folder_ / next.BlocksFile, blocks, TPicture{});
  next.SavedAt = NowMilliseconds();
  WriteFileAtomically(folder_ / RecordName, EncodeRecoveryRecord(next));
  record_ = std::move(next);
  removeUnnamedFiles();
}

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
  counter_ = std::max(NumberOf(record_->BlocksFile), NumberOf(record_->PictureFile));
  removeUnnamedFiles();
}

void TRecoveryCopy::removeUnnamedFiles() const {
  std::error_code error;
  for (fs::directory_iterator entry(folder_, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = NameOf(entry->path());
    const bool named = record_ && (name == record_->BlocksFile || name == record_->PictureFile);
    if (!named && (IsCopyFileName(name, BlocksKind) || IsCopyFileName(name, PictureKind))) {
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
