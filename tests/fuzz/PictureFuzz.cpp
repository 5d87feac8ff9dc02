// Any bytes, of whatever format they claim, either decode to a picture whose
// pixels fill exactly its size, or are refused with one of the loader's own
// errors.

#include "DecodedPicture.h"

#include "PictureFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto picture = fuzz_support::Decoded(data, size, tovrell::DecodePicture);
  if (!picture) return 0;
  fuzz_support::ExpectWhole(*picture);
  // The loader keeps to the bound it was given, whatever the format.
  if (std::int64_t{picture->Width} * picture->Height > fuzz_support::MaxFuzzedPixels) std::abort();
  return 0;
}
