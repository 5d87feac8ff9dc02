#pragma once
// A block's font written as one argument, for scripts:
//   FACE[,SIZE][,bold][,italic][,underline][,strikeout][,#RRGGBB][,charset=N]
// e.g. "Liberation Serif,14,bold,italic,#1F3A93". The face comes first (empty
// keeps the face the block has); the other items in any order. The styles
// named are on and the others off; a size in points (1 to 1638), a colour
// or a character set (0 to 255) left out keeps what the block has.

#include "Document.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovrell {

class EFontDescription : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest size in points: its pixel height at 96 pixels per inch is the
// largest the Font dialog offers.
inline constexpr std::int32_t MaxFontPoints = 1638;

// The face name `utf8` in the Windows-1251 bytes a font record stores, at
// most 255 of them; otherwise EFontDescription ("the face name cannot hold
// ...").
std::string StoredFaceName(std::string_view utf8);
// EFontDescription ("the size 0 is not from 1 to 1638") for a size a font
// cannot take.
void CheckFontPoints(std::int64_t points);

// `record` with the description (UTF-8) applied, or EFontDescription naming the item it
// cannot use; `record` is left as it was then.
void ApplyFontDescription(std::string_view description, TFontRecord& record);

}  // namespace tovrell
