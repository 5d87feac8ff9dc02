// Any bytes either decode to a picture whose pixels fill exactly its size,
// or are refused with one of the loader's own errors.

#include "BitmapFile.h"

#include <QByteArray>

#include <cstdlib>

using namespace tovrell;

// A few bytes of run-length data may rightly stand for a picture of hundreds
// of megapixels, within the picture-size limit but beyond the fuzzer's memory;
// larger pictures are refused here the way the loader's own bound refuses them.
constexpr std::int64_t MaxFuzzedPixels = std::int64_t{16} * 1024 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPicture picture;
  try {
    picture = DecodeBitmap(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                           MaxFuzzedPixels);
  } catch (const EReadError&) {
    return 0;
  } catch (const EInvalidGraphic&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  }
  if (picture.Pixels.size() != picture.byteCount() ||
      !tovrell::PictureSizeAllowed(picture.Width, picture.Height))
    std::abort();
  return 0;
}
