#pragma once
// The memory a picture's pixels live in: one contiguous run of bytes, as a
// std::vector, with two differences that matter for pictures of tens of
// megabytes. Growing it leaves the new bytes as they are, since every byte
// is written (by a read or a decoder) before it is looked at, so the memory
// is not cleared first only to be overwritten. And a large buffer asks the
// system for huge pages, so filling it takes one page fault per 2 MiB
// rather than one per 4 KiB.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace tovrell {

// Allocates buffers of at least HugePageBytes on huge-page boundaries and
// offers them to the system's transparent huge pages; anything smaller comes
// from the ordinary heap.
void* AllocatePixelMemory(std::size_t bytes);
void FreePixelMemory(void* memory, std::size_t bytes) noexcept;
constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

template <class T>
struct TPixelAllocator {
  using value_type = T;

  TPixelAllocator() = default;
  template <class U>
  TPixelAllocator(const TPixelAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocatePixelMemory(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept { FreePixelMemory(memory, count * sizeof(T)); }

  // A value given is stored; none given leaves the memory as it is.
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }

  bool operator==(const TPixelAllocator&) const = default;
};

using TPixelBuffer = std::vector<std::uint8_t, TPixelAllocator<std::uint8_t>>;

// Pixels compare with plain bytes by value, as their layouts are the same.
inline bool operator==(const TPixelBuffer& pixels, const std::vector<std::uint8_t>& bytes) {
  return std::equal(pixels.begin(), pixels.end(), bytes.begin(), bytes.end());
}

}  // namespace tovrell
