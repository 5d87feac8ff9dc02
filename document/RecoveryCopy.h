#pragma once
// The recovery copy of work that is in no file yet. Each running program
// keeps its copy in a folder of its own under the recovery folder and holds
// that folder's lock for as long as it runs, so a folder whose lock can be
// taken was left by a program that is no longer running. In the folder:
//
//   lock           held by the program the folder belongs to
//   blocks-N.tvl   the ten blocks, a document without a picture; a new one
//                  as typing goes
//   picture-N.tvl  the picture, in a whole document; a new one only when
//                  the picture changes
//   record         which blocks go with which picture, the document's path,
//                  the time of the copy and the program's process id
//
// Each file is written whole under a name of its own before the record that
// names it replaces the last one, so the record never names a half-written
// file, nor blocks beside a picture they were never shown with. Every file
// goes through the one file writer.

#include "Document.h"
#include "DocumentCodec.h"
#include "RecoveryRecord.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// The lock of one folder: its file "lock", locked for writing while this
// object lives (flock; LockFileEx on Windows). The system drops it when the
// program ends however it ends.
class TFolderLock {
 public:
#ifdef _WIN32
  using THandle = void*;
#else
  using THandle = int;
#endif
  // The lock of `folder`, creating its file when `create`; nullopt when the
  // file is missing or another program (or another lock in this one) holds it.
  static std::optional<TFolderLock> TryLock(const std::filesystem::path& folder, bool create);

  TFolderLock(TFolderLock&& other) noexcept;
  TFolderLock& operator=(TFolderLock&& other) noexcept;
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  ~TFolderLock();

 private:
  explicit TFolderLock(THandle handle) : handle_(handle) {}
  void release() noexcept;

#ifdef _WIN32
  static inline void* const Closed = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
  static constexpr int Closed = -1;
#endif
  THandle handle_ = Closed;
};

// Thrown by TRecoveryCopy::write once its `abort` is raised.
class ERecoveryAborted : public std::exception {
 public:
  const char* what() const noexcept override { return "the recovery copy was abandoned"; }
};

// A copy that a program which is no longer running left, locked while this
// object lives so that no other program offers it meanwhile. Letting it go
// keeps it on disk for a later start.
class TLeftRecovery {
 public:
  TLeftRecovery(std::filesystem::path folder, TFolderLock lock, TRecoveryRecord record)
      : folder_(std::move(folder)), lock_(std::move(lock)), record_(std::move(record)) {}

  const TRecoveryRecord& record() const { return record_; }
  const std::filesystem::path& folder() const { return folder_; }
  // The work the copy holds. Throws the document reader's errors.
  TDocumentContents read() const;
  // Removes the copy with its folder.
  void remove();

 private:
  friend class TRecoveryCopy;

  std::filesystem::path folder_;
  TFolderLock lock_;
  TRecoveryRecord record_;
};

// The copies under `root` whose programs are no longer running, newest
// first. A folder such a program left without a record (it was ended before
// its first copy was complete) is removed; a copy whose files do not read as
// documents is left alone and not listed.
std::vector<TLeftRecovery> FindLeftRecoveries(const std::filesystem::path& root);

// This program's copy under `root`. Its folder is made (private to the user)
// with the first write, and removed when this object goes while it holds no
// copy; a copy it holds then stays for a later start. Used from one thread.
class TRecoveryCopy {
 public:
  explicit TRecoveryCopy(std::filesystem::path root);
  TRecoveryCopy(const TRecoveryCopy&) = delete;
  TRecoveryCopy& operator=(const TRecoveryCopy&) = delete;
  ~TRecoveryCopy();

  // Makes the copy `blocks` with `picture`, or, when `picture` is null, with
  // the picture of the last copy written (none before the first). Throws the
  // file writer's errors, or ERecoveryAborted once `abort` is raised (it is
  // looked at while a picture is written); the last copy then stays as it was.
  void write(const TBlocks& blocks, const std::filesystem::path& document, const TPicture* picture,
             const std::atomic<bool>& abort);
  // Removes the copy; the folder stays, locked, for the next one.
  void remove();
  // Takes over `left`: its folder, lock and files are this program's copy from
  // now on, and the copy this program held goes.
  void adopt(TLeftRecovery left);

  bool holdsCopy() const { return record_.has_value(); }
  // The folder, once there is one.
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void makeFolder();
  std::string nextName(std::string_view kind);
  void removeUnnamedFiles() const;
  void removeFolder();

  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::optional<TFolderLock> lock_;
  std::optional<TRecoveryRecord> record_;
  std::uint64_t counter_ = 0;
};

}  // namespace tovrell
