#pragma once
// What every benchmark here shares: the floors of this machine measured the
// same way everywhere, and summaries that are medians of many runs with
// their spread, so one lucky or unlucky run never decides a figure.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace tovrell::bench {

using TClock = std::chrono::steady_clock;

inline double MillisecondsSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start).count();
}

inline void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// Times of one job over many runs.
class TTimes {
 public:
  void add(double milliseconds) { times_.push_back(milliseconds); }
  bool empty() const { return times_.empty(); }
  double median() const {
    std::vector<double> sorted = times_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    if (n == 0) return 0;
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
  double min() const { return times_.empty() ? 0 : *std::min_element(times_.begin(), times_.end()); }
  double max() const { return times_.empty() ? 0 : *std::max_element(times_.begin(), times_.end()); }

 private:
  std::vector<double> times_;
};

// "read 30.1 ms (28.0-35.2) / floor 20.3 ms (19.8-22.0) = 1.48 (target <= 1.5)"
inline void PrintFigure(const char* what, const TTimes& ours, const char* floorName, const TTimes& floor,
                        double target) {
  if (ours.empty() || floor.empty()) return;
  std::printf("  %-28s %8.3f ms (%.3f-%.3f)  / %-24s %8.3f ms (%.3f-%.3f) = %.2f (target <= %.1f)\n", what,
              ours.median(), ours.min(), ours.max(), floorName, floor.median(), floor.min(), floor.max(),
              ours.median() / floor.median(), target);
}

// A fresh buffer on huge pages, where the system offers them: filling it
// costs one page fault per 2 MiB.
class THugePageBuffer {
 public:
  explicit THugePageBuffer(std::size_t size) : size_(RoundUp(size)) {
    data_ = static_cast<std::uint8_t*>(std::aligned_alloc(Huge, size_));
    Check(data_ != nullptr, "aligned_alloc");
    ::madvise(data_, size_, MADV_HUGEPAGE);
  }
  ~THugePageBuffer() { std::free(data_); }
  THugePageBuffer(const THugePageBuffer&) = delete;
  THugePageBuffer& operator=(const THugePageBuffer&) = delete;
  std::uint8_t* data() const { return data_; }

 private:
  static constexpr std::size_t Huge = std::size_t{2} << 20;
  static std::size_t RoundUp(std::size_t size) { return (size + Huge - 1) / Huge * Huge; }
  std::size_t size_;
  std::uint8_t* data_;
};

// The two fastest ways this machine has to get a (cached) file's bytes into
// fresh memory of the program's own; the floor of a read is the faster.
inline void ReadIntoHugePages(const std::filesystem::path& path, std::size_t size) {
  THugePageBuffer buffer(size);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "open");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer.data() + done, size - done);
    Check(got > 0, "read");
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  asm volatile("" : : "r"(buffer.data()) : "memory");
}

inline void MapAndCopy(const std::filesystem::path& path, std::size_t size) {
  THugePageBuffer buffer(size);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "open");
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  Check(mapped != MAP_FAILED, "mmap");
  std::memcpy(buffer.data(), mapped, size);
  ::munmap(mapped, size);
  ::close(fd);
  asm volatile("" : : "r"(buffer.data()) : "memory");
}

}  // namespace tovrell::bench
