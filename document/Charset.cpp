/*
 * Maps charset names to a fixed set of encodings and turns bytes in those encodings into UTF-8. A
 * caller first looks a name up with CharsetNamed, then passes the result to AppendAsUtf8, which
 * adds to the end of the caller's string. UTF-8 input is copied and Windows-1251 goes through
 * CodePage; the other sets are decoded here byte by byte, with tables for the ranges where a
 * byte's value is not its Unicode value.
 */
#include "Charset.h"

#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tovrell {

namespace {

// Unicode of the bytes 0x80..0xFF; below 0x80 each set is ASCII.
constexpr std::array<char16_t, 128> Koi8RHighHalf = {
    0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524,  // 80
    0x252C, 0x2534, 0x253C, 0x2580, 0x2584, 0x2588, 0x258C, 0x2590,  // 88
    0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219, 0x221A, 0x2248,  // 90
    0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7,  // 98
    0x2550, 0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556,  // A0
    0x2557, 0x2558, 0x2559, 0x255A, 0x255B, 0x255C, 0x255D, 0x255E,  // A8
    0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564, 0x2565,  // B0
    0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9,  // B8
    0x044E, 0x0430, 0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433,  // C0
    0x0445, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E,  // C8
    0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,  // D0
    0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A,  // D8
    0x042E, 0x0410, 0x0411, 0x0426, 0x0414, 0x0415, 0x0424, 0x0413,  // E0
    0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E,  // E8
    0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412,  // F0
    0x042C, 0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,  // F8
};

// Windows-1252 differs from ISO-8859-1 only in 0x80..0x9F; its five unused
// bytes read as the C1 controls, as Windows reads them.
constexpr std::array<char16_t, 32> Windows1252Controls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`. The casts keep bytes from 0x80 up from reaching std::tolower as negative
// values, for which it is undefined.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

struct TCharsetName {
  std::string_view name;
  TCharset charset;
};

// The ASCII names map to Utf8 because plain ASCII bytes are already UTF-8 and need no conversion.
constexpr std::array<TCharsetName, 13> Names = {{
    {"utf-8", TCharset::Utf8},
    {"utf8", TCharset::Utf8},
    {"us-ascii", TCharset::Utf8},
    {"ascii", TCharset::Utf8},
    {"windows-1251", TCharset::Windows1251},
    {"cp1251", TCharset::Windows1251},
    {"windows-1252", TCharset::Windows1252},
    {"cp1252", TCharset::Windows1252},
    {"koi8-r", TCharset::Koi8R},
    {"iso-8859-1", TCharset::Latin1},
    {"iso8859-1", TCharset::Latin1},
    {"latin1", TCharset::Latin1},
    {"latin-1", TCharset::Latin1},
}};

}  // namespace

// The whole name has to match: "KOI8-R" finds koi8-r, but a name with spaces or quotes around it,
// or an empty one, gives nullopt.
std::optional<TCharset> CharsetNamed(std::string_view name) {
  for (const TCharsetName& known : Names)
    if (EqualsIgnoringCase(name, known.name)) return known.charset;
  return std::nullopt;
}

void AppendAsUtf8(TCharset charset, std::string_view bytes, std::string& out) {
  switch (charset) {
    case TCharset::Utf8: out.append(bytes); return;
    case TCharset::Windows1251: out += Cp1251ToUtf8(bytes); return;
    case TCharset::Windows1252:
    case TCharset::Koi8R:
    case TCharset::Latin1: break;
  }
  // One byte is one character in the three sets that get here, so no state is carried between
  // bytes or calls.
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The byte's own value is the answer for ASCII, for all of Latin1 and for Windows-1252 from
    // 0xA0 up; the next two lines override it elsewhere. Byte 0xC1 in KOI8-R takes entry 0x41,
    // U+0430.
    char32_t c = b;
    if (b >= 0x80 && charset == TCharset::Koi8R) c = Koi8RHighHalf[b - 0x80];
    // The upper bound keeps the index within the table's 32 entries.
    if (b >= 0x80 && b < 0xA0 && charset == TCharset::Windows1252) c = Windows1252Controls[b - 0x80];
    AppendUtf8(out, c);
  }
}

}  // namespace tovrell
