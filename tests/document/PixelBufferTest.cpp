#include "PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <numeric>
#include <vector>

using namespace tovrell;

namespace {

// A buffer that grows from the ordinary heap onto huge pages and shrinks back
// keeps its bytes each way, and each block goes back where it came from
// (the sanitizer build catches a block freed the wrong way).
TEST(PixelBuffer, KeepsItsBytesAcrossTheHugePageThreshold) {
  for (const std::size_t start :
       {std::size_t{1000}, HugePageBytes - 1, HugePageBytes, 3 * HugePageBytes + 5}) {
    SCOPED_TRACE(start);
    TPixelBuffer pixels;
    pixels.resize(start);
    std::iota(pixels.begin(), pixels.end(), std::uint8_t{0});
    pixels.resize(start + HugePageBytes);
    pixels.resize(start);
    pixels.shrink_to_fit();
    for (std::size_t i = 0; i < start; i += 997) ASSERT_EQ(pixels[i], static_cast<std::uint8_t>(i));
    const TPixelBuffer copy = pixels;
    EXPECT_TRUE(copy == std::vector<std::uint8_t>(pixels.begin(), pixels.end()));
  }
}

#ifndef _WIN32
// Huge pages back only memory that starts on their boundary.
TEST(PixelBuffer, LargeBuffersStartOnAHugePage) {
  TPixelBuffer pixels(6000 * 4000 * 3);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pixels.data()) % HugePageBytes, 0u);
}
#endif

TEST(PixelBuffer, GivenValuesAreStored) {
  const TPixelBuffer filled(HugePageBytes + 1, 0x5A);
  EXPECT_EQ(std::count(filled.begin(), filled.end(), 0x5A), static_cast<long>(filled.size()));
  const TPixelBuffer listed{1, 2, 3};
  EXPECT_TRUE(listed == (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(listed == (std::vector<std::uint8_t>{1, 2}));
}

}  // namespace
