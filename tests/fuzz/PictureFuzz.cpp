// Any bytes, of whatever format they claim, either decode to a picture whose
// pixels fill exactly its size, or are refused with one of the loader's own
// errors.

#include "PictureFile.h"

#include <QByteArray>

#include <cstdlib>

using namespace tovrell;

// Within the picture-size limit, a few bytes may still claim more pixels than
// the fuzzer's memory holds; the loader's caller bounds them the same way.
constexpr std::int64_t MaxFuzzedPixels = std::int64_t{16} * 1024 * 1024;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TPicture picture;
  try {
    picture = DecodePicture(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                            MaxFuzzedPixels);
  } catch (const EReadError&) {
    return 0;
  } catch (const EInvalidGraphic&) {
    return 0;
  } catch (const EOutOfMemory&) {
    return 0;
  }
  if (picture.Pixels.size() != picture.byteCount() || !PictureSizeAllowed(picture.Width, picture.Height) ||
      std::int64_t{picture.Width} * picture.Height > MaxFuzzedPixels)
    std::abort();
  return 0;
}
