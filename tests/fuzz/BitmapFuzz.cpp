// Any bytes either decode to a picture whose pixels fill exactly its size,
// or are refused with one of the loader's own errors.

#include "DecodedPicture.h"

#include "BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const auto picture = fuzz_support::Decoded(data, size, tovrell::DecodeBitmap))
    fuzz_support::ExpectWhole(*picture);
  return 0;
}
