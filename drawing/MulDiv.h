#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tovrell {

// a × b / c through a 64-bit product, rounded to the nearest integer with
// halves away from zero. A result beyond 32 bits is clamped to the nearest
// value that fits, so a huge size from a file stays huge instead of
// wrapping; a divisor of 0 gives 0.
constexpr std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return 0;
  const std::int64_t n = std::int64_t{a} * b;
  const std::int64_t d = c;
  const std::int64_t absN = n < 0 ? -n : n;
  const std::int64_t absD = d < 0 ? -d : d;
  const std::int64_t q = (absN + absD / 2) / absD;
  const std::int64_t r = (n < 0) != (d < 0) ? -q : q;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tovrell
