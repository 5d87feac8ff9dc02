/*
 * Turns a one-line font description into changes to a font record. ApplyFontDescription splits the
 * text at commas, takes the first item as the face and tries each later one against the styles, a
 * size, a colour and a character set in turn. It works on a copy that replaces the caller's record
 * only after the last item passes. Whatever cannot be used ends in EFontDescription.
 */
#include "FontDescription.h"

#include "BlockText.h"
#include "LiveFont.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>

namespace tovrell {

namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Folds only the ASCII letters of `item`, so `word` must be given in lower case: "BOLD" matches
// "bold".
bool Lowercase(std::string_view item, std::string_view word) {
  return item.size() == word.size() && std::equal(item.begin(), item.end(), word.begin(), [](char a, char b) {
           return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b;
         });
}

template <typename T>
bool Number(std::string_view text, T& value, int base = 10) {
  // from_chars stops at the first character that does not fit, so the end is compared too: "14pt"
  // is refused, not read as 14.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string StoredFaceName(std::string_view utf8) {
  // A face name is stored as a block's text is, in at most 255 bytes.
  TBlockText name = BlockTextFor(1, {}, utf8);
  if (!name.refusal.empty()) throw EFontDescription("the face name " + name.refusal);
  return std::move(name.bytes);
}

void CheckFontPoints(std::int64_t points) {
  if (points < 1 || points > MaxFontPoints)
    throw EFontDescription("the size " + std::to_string(points) + " is not from 1 to " +
                           std::to_string(MaxFontPoints));
}

void ApplyFontDescription(std::string_view description, TFontRecord& record) {
  TFontRecord font = record;
  font.Bold = font.Italic = font.Underline = font.StrikeOut = 0;
  std::size_t start = 0;
  // `<=` lets a trailing comma yield one last empty item, which is refused; an empty description
  // is one empty face, which only clears the styles.
  for (bool first = true; start <= description.size(); first = false) {
    const std::size_t comma = std::min(description.find(',', start), description.size());
    const std::string_view item = Trimmed(description.substr(start, comma - start));
    start = comma + 1;
    const std::string quoted = "\"" + std::string(item) + "\"";
    if (first) {
      if (item.empty()) continue;
      font.Name.assign(StoredFaceName(item));
      continue;
    }
    std::int32_t points = 0;
    unsigned charset = 0;
    std::uint32_t rgb = 0;
    if (Lowercase(item, "bold")) {
      font.Bold = 1;
    } else if (Lowercase(item, "italic")) {
      font.Italic = 1;
    } else if (Lowercase(item, "underline")) {
      font.Underline = 1;
    } else if (Lowercase(item, "strikeout")) {
      font.StrikeOut = 1;
    } else if (Number(item, points)) {
      CheckFontPoints(points);
      // TFont derives the height, so both fields agree: 14 points gives -19 (14 × 96 / 72,
      // rounded).
      TFont sized;
      sized.setSize(points);
      font.Size = sized.size();
      font.Height = sized.height();
    } else if (item.size() == 7 && item[0] == '#' && Number(item.substr(1), rgb, 16)) {
      font.Color = ColorValueOf(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF),
                                static_cast<int>(rgb & 0xFF));
    } else if (Lowercase(item.substr(0, 8), "charset=") && Number(item.substr(8), charset)) {
      // Checked before the cast to a byte, which would turn 256 into 0.
      if (charset > 255)
        throw EFontDescription("the character set " + std::string(item.substr(8)) + " is not from 0 to 255");
      font.Charset = static_cast<std::uint8_t>(charset);
    } else {
      throw EFontDescription("cannot use " + quoted +
                             " (a size, bold, italic, underline, strikeout, #RRGGBB or charset=N)");
    }
  }
  record = font;
}

}  // namespace tovrell
