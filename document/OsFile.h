#pragma once
// One open file of the operating system, for the document reader and the
// file writer. Every call that fails throws EInOutError with the kind the
// program shows for the system's error.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tovrell {

// Throws the EInOutError for the system's error `error` (errno on Linux, a
// system error code on Windows) met while working on `path`.
[[noreturn]] void FailWithOsError(int error, const std::filesystem::path& path);
// The same for the calling thread's last error.
[[noreturn]] void FailWithLastOsError(const std::filesystem::path& path);

class TOsFile {
 public:
#ifdef _WIN32
  using THandle = void*;
#else
  using THandle = int;
#endif

  TOsFile() = default;
  TOsFile(TOsFile&& other) noexcept;
  TOsFile& operator=(TOsFile&& other) noexcept;
  TOsFile(const TOsFile&) = delete;
  TOsFile& operator=(const TOsFile&) = delete;
  ~TOsFile();

  // A folder is refused as "File access denied". A named pipe that gets no
  // writer at once is refused; one with a writer is read as a stream.
  static TOsFile OpenForReading(const std::filesystem::path& path);
  // An existing file, for writing over its contents; nothing is cut off. A
  // named pipe that nobody reads is refused at once.
  static TOsFile OpenForWriting(const std::filesystem::path& path);
  // Takes over an open handle; `path` names it in errors.
  static TOsFile Adopt(THandle handle, const std::filesystem::path& path) { return TOsFile(handle, path); }
  // The process's standard input (0) or output (1), as a file of its own.
  static TOsFile StandardStream(int which);
  // Creates `path`, which must not exist yet; nullopt when it does. A private
  // file is readable by its owner only, otherwise the umask decides.
  static std::optional<TOsFile> CreateNew(const std::filesystem::path& path, bool privateMode);
  // A private file in `folder` for reading and writing, which the system
  // removes once it is closed (or the process ends): nothing is left behind
  // by a run that is killed. `folder` names it in errors.
  static TOsFile CreateTemporary(const std::filesystem::path& folder);

  bool isOpen() const;
  THandle handle() const { return handle_; }

  // The length of a file on disk; nullopt for pipes and devices.
  std::optional<std::uint64_t> diskSize() const;
  // Reads until `size` bytes arrived or the file ended; returns the count.
  std::size_t read(void* buffer, std::size_t size);
  // The same from `offset` of a file on disk. Where reading goes on from
  // afterwards is left as it was on Linux, and is after these bytes on
  // Windows.
  std::size_t readAt(std::uint64_t offset, void* buffer, std::size_t size);
  void write(const void* buffer, std::size_t size);
  // Puts what was written on the medium. A device that cannot do so is
  // accepted when `deviceMayRefuse`.
  void flush(bool deviceMayRefuse);
  // Reading and writing go on from the file's start.
  void rewind();
  // Cuts the file to `length` bytes.
  void truncate(std::uint64_t length);
  void close();

 private:
  TOsFile(THandle handle, std::filesystem::path path);
#ifndef _WIN32
  void makeBlocking();
#endif

  THandle handle_ = Closed;
  std::filesystem::path path_;

#ifdef _WIN32
  static inline void* const Closed = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
#else
  static constexpr int Closed = -1;
#endif
};

}  // namespace tovrell
