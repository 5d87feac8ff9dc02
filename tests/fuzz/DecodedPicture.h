#pragma once
// What the picture decoders owe any bytes: a picture whose pixels fill
// exactly its size, within the picture-size limit, or a refusal with one of
// the loader's own errors.

#include "BitmapFile.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace fuzz_support {

// A few bytes may rightly stand for a picture of hundreds of megapixels
// (run-length data, a header's claim), within the picture-size limit but
// beyond the fuzzer's memory; larger pictures are refused here the way the
// loader's callers bound them.
constexpr std::int64_t MaxFuzzedPixels = std::int64_t{16} * 1024 * 1024;

// `decode(bytes, maxPixels)`'s picture, or nothing when it refused the bytes
// with one of the loader's errors; any other exception escapes to the fuzzer.
template <class Decode>
std::optional<tovrell::TPicture> Decoded(const std::uint8_t* data, std::size_t size, Decode decode) {
  try {
    return decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                  MaxFuzzedPixels);
  } catch (const tovrell::EReadError&) {
  } catch (const tovrell::EInvalidGraphic&) {
  } catch (const tovrell::EOutOfMemory&) {
  }
  return std::nullopt;
}

// Ends the run when `picture`'s pixels do not fill exactly its size or its
// size is beyond the limit.
inline void ExpectWhole(const tovrell::TPicture& picture) {
  if (picture.Pixels.size() != picture.byteCount() ||
      !tovrell::PictureSizeAllowed(picture.Width, picture.Height))
    std::abort();
}

}  // namespace fuzz_support
