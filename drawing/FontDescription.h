#pragma once
// A block's font written as one argument, for scripts:
//   FACE[,SIZE][,bold][,italic][,underline][,strikeout][,#RRGGBB][,charset=N]
// e.g. "Liberation Serif,14,bold,italic,#1F3A93". The face comes first (empty
// keeps the face the block has); the other items in any order. The styles
// named are on and the others off; a size in points (1 to 1638), a colour
// or a character set (0 to 255) left out keeps what the block has.

#include "Document.h"

#include <stdexcept>
#include <string_view>

namespace tovrell {

class EFontDescription : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// `record` with the description (UTF-8) applied, or EFontDescription naming the item it
// cannot use; `record` is left as it was then.
void ApplyFontDescription(std::string_view description, TFontRecord& record);

}  // namespace tovrell
