#include "MulDiv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace tovrell;

namespace {

constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

TEST(MulDivRounded, RoundsHalvesAwayFromZeroAndClampsWhatDoesNotFit) {
  const struct {
    std::int32_t a, b, c, expected;
  } cases[] = {
      {598, 7016, 1101, 3811},  // 3810.69
      {598, 4960, 1101, 2694},  // 2693.99
      {1101, 299, 598, 551},    // 550.5: away from zero, not to even
      {5, 1, 2, 3},             // 2.5
      {-5, 1, 2, -3},           // -2.5
      {5, -1, 2, -3},
      {-5, -1, 2, 3},
      {7, 1, 3, 2},                      // 2.33
      {-11, 72, 96, -8},                 // -8.25: a font height to points
      {8, 96, 72, 11},                   // 10.67: points to a height
      {100000, 100000, 100000, 100000},  // the product needs 64 bits
      {Max, 2, 1, Max},                  // too large: the largest value
      {Min, 2, 1, Min},                  // too small: the smallest value
      {Min, -1, 1, Max},                 // just past the largest
      {Min, 96, 72, Min},
      {1, 1, 0, 0},  // no divisor
  };
  for (const auto& c : cases)
    EXPECT_EQ(tovrell::MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " x " << c.b << " / " << c.c;
}

}  // namespace
