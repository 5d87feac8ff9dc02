// Any description either is refused with the parser's own error, leaving the font
// as it was, or gives a font within the record's bounds; applying the same
// description again changes nothing more.

#include "FontDescription.h"

#include <cstdlib>
#include <cstring>

using namespace tovrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view description(reinterpret_cast<const char*>(data), size);
  TFontRecord font = DefaultFontRecord();
  const TFontRecord before = font;
  try {
    ApplyFontDescription(description, font);
  } catch (const EFontDescription&) {
    if (std::memcmp(&font, &before, sizeof font) != 0) std::abort();
    return 0;
  }
  if (font.Size < 1 || font.Size > 1638 || font.Height >= 0 || font.Bold > 1 || font.Italic > 1 ||
      font.Underline > 1 || font.StrikeOut > 1)
    std::abort();
  TFontRecord again = font;
  ApplyFontDescription(description, again);
  if (std::memcmp(&font, &again, sizeof font) != 0) std::abort();
  return 0;
}
