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

}  // namespace tovrell
