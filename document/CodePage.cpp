/*
 * Converts text between Windows-1251, UTF-8 and UTF-16, and checks whether text is well formed or
 * fits the code page. One table serves both directions: it is indexed by byte when reading and
 * searched by character when writing. UTF-8 input is decoded by NextCodePoint, so the conversion
 * to Windows-1251, the search for unstorable characters and the validity check agree on what is
 * malformed. Output in UTF-8 is built by AppendUtf8. Nothing here keeps state between calls.
 */
#include "CodePage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

namespace tovrell {

namespace {

// Unicode of the Windows-1251 bytes 0x80..0xFF; below 0x80 the page is ASCII.
// 0x98 has no character in the page; it reads as U+FFFD and U+FFFD writes back
// as 0x98, so every byte survives a trip through an editor.
constexpr std::array<char16_t, 128> HighHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// Decodes one character at `pos` and advances past it. A malformed sequence
// (bad lead or continuation byte, overlong form, surrogate, beyond U+10FFFF)
// yields nullopt and skips one byte.
std::optional<char32_t> NextCodePoint(std::string_view s, std::size_t& pos) {
  // The caller must ensure pos < s.size(). The lead byte is consumed before any check, so a
  // failure still moves on by one and the callers' loops end.
  const auto lead = static_cast<unsigned char>(s[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  // The smallest character that needs this many bytes; a lower result is an overlong form. C0 80
  // decodes to 0, below 0x80, and is refused.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (s.size() - pos < static_cast<std::size_t>(extra)) return std::nullopt;
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  // Continuation bytes are skipped only once the whole sequence has passed. After a failure they
  // are read again as leads and fail one by one, so a text of just E2 82 counts as two malformed
  // bytes.
  pos += static_cast<std::size_t>(extra);
  return c;
}

// Searches the table backwards from character to byte: U+0416 is entry 0x46, so it gives 0xC6.
std::optional<char> ToCp1251(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  for (std::size_t i = 0; i < HighHalf.size(); ++i) {
    if (HighHalf[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

// Writes `c` without checking it, so callers must pass a character up to U+10FFFF that is not a
// surrogate. U+0416 becomes D0 96: the top five bits go into the lead, the low six into the
// continuation byte.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  // Two bytes per character is an estimate that suits Cyrillic; some characters, such as the euro
  // sign, take three and the string then grows.
  out.reserve(cp1251.size() * 2);
  for (const char ch : cp1251) {
    const auto b = static_cast<unsigned char>(ch);
    AppendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{HighHalf[b - 0x80]});
  }
  return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  // Each step reads at least one byte and writes exactly one, so the result is never longer than
  // the input.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = NextCodePoint(utf8, pos);
    const auto b = c ? ToCp1251(*c) : std::nullopt;
    // Malformed bytes also become '?', one for each byte.
    out += b.value_or('?');
  }
  return out;
}

bool CanStoreInCp1251(std::string_view utf8) { return FirstUnstorableInCp1251(utf8).length == 0; }

TUnstorable FirstUnstorableInCp1251(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    const auto c = NextCodePoint(utf8, pos);
    // A malformed sequence is reported with length 1, while a well-formed character lacking in the
    // page has at least 2, since ASCII always fits. DescribeCharacter in BlockText.cpp tells the
    // two apart this way.
    if (!c || !ToCp1251(*c)) return {start, pos - start};
  }
  return {};
}

bool IsUtf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Eight bytes at a time while they are ASCII, which most text is.
    std::uint64_t eight = 0;
    if (bytes.size() - pos >= sizeof eight) {
      // memcpy allows the read at any alignment. The mask tests the top bit of each byte, so byte
      // order does not matter.
      std::memcpy(&eight, bytes.data() + pos, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        pos += sizeof eight;
        continue;
      }
    }
    // Decodes a single character when the eight bytes are not all ASCII or fewer than eight
    // remain, then the loop tries the fast path again.
    if (!NextCodePoint(bytes, pos)) return false;
  }
  return true;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Unlike std::tolower this ignores the locale, and bytes from 0x80 up must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    // Checking for the low half first keeps a high surrogate at the end of the text from reading
    // beyond it. The ++i below consumes that half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // U+1F600.
    if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    else if (c >= 0xD800 && c < 0xE000)
      c = 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace tovrell
