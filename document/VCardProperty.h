#pragma once
// One vCard property, "[group.]NAME[;PARAMETER...]:VALUE", and its value
// decoded: quoted-printable, the character set, the backslash escapes and
// the parts of a structured value (N, ADR, ORG).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

enum class TVCardVersion { V21, V30, V40 };

struct TVCardProperty {
  std::string_view name;  // without its group ("item1.")
  std::string_view parameters;
  std::string_view value;
};

// False for a line with no ":" after the name.
bool ParseVCardProperty(std::string_view line, TVCardProperty& property);

// How a card prefers one of its values to another: PREF=1 (4.0) before
// PREF=2, a "pref" type (2.1, 3.0) as PREF=1, anything else after them all.
constexpr unsigned NotPreferred = 1000;

struct TVCardParameters {
  bool quotedPrintable = false;
  std::string_view otherEncoding;  // BASE64 and such: no text
  std::string_view charset;        // empty where none is named
  bool home = false;
  bool work = false;
  unsigned preference = NotPreferred;
};

// Named ("TYPE=home,work", "ENCODING=QUOTED-PRINTABLE", "PREF=1") and
// 2.1's bare ones ("HOME", "PREF", "QUOTED-PRINTABLE"), in any case.
TVCardParameters ParametersOf(std::string_view parameters);

std::string_view TrimmedSpace(std::string_view text);

// The value of `property` as UTF-8 text into `out`, its escapes still in
// it: quoted-printable decoded, the named character set read, or, where a
// 2.1 card names none, UTF-8 when the bytes are UTF-8 and Windows-1251 when
// they are not (older Russian exports leave it out). Throws EDataError
// naming `line` for malformed quoted-printable, an unknown character set or
// encoding, or bytes that are not UTF-8 in UTF-8 text. `scratch` is a
// buffer kept between calls.
void DecodeVCardValue(const TVCardProperty& property, const TVCardParameters& parameters,
                      TVCardVersion version, std::size_t line, std::string& out, std::string& scratch);

// `text` unescaped ("\n" "\N" "\," "\;" "\\"; any other backslash stays).
void UnescapeVCardText(std::string_view text, std::string& out);

// The parts of structured `text` between unescaped ";", unescaped, into
// `parts` (grown as needed, `parts.size()` may exceed what is returned);
// no more than `maxParts` (the rest is dropped). With `commaLists` (3.0 and
// 4.0), an unescaped "," separates the values a part holds; they are joined
// by ", ", as a spreadsheet cell would hold two street lines. Answers the
// number of parts.
std::size_t SplitVCardParts(std::string_view text, bool commaLists, std::size_t maxParts,
                            std::vector<std::string>& parts);

}  // namespace tovrell
