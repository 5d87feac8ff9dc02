#pragma once
// Documents hold text as Windows-1251 bytes; everything else in the program
// holds Unicode (UTF-8 here). These convert at that boundary.

#include <string>
#include <string_view>

namespace tovrell {

// Windows-1251 bytes to UTF-8. Every byte has a meaning (0x98 maps to U+FFFD).
std::string Cp1251ToUtf8(std::string_view cp1251);

// UTF-8 to Windows-1251. A character the code page cannot hold becomes '?';
// use CanStoreInCp1251 first where nothing may be lost.
std::string Utf8ToCp1251(std::string_view utf8);

// True when every character of `utf8` has a Windows-1251 byte.
bool CanStoreInCp1251(std::string_view utf8);

// Where the first character of `utf8` that Windows-1251 lacks starts (a
// malformed sequence counts as such a character), and how many bytes it
// takes; npos when there is none.
struct TUnstorable {
  std::size_t offset = std::string_view::npos;
  std::size_t length = 0;
};
TUnstorable FirstUnstorableInCp1251(std::string_view utf8);

// True when `bytes` is well-formed UTF-8.
bool IsUtf8(std::string_view bytes);

// Appends the UTF-8 form of the character `c`.
void AppendUtf8(std::string& out, char32_t c);

// True when `a` and `b` are the same but for the case of ASCII letters, as
// names in data files compare ("CHARSET", "charset").
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
// UTF-16 code units (as Office files keep text) to UTF-8; a surrogate
// without its pair becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace tovrell
