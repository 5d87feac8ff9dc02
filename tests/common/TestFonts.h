#pragma once
// The faces the drawing tests name (a Latin-only face whose Cyrillic comes
// from a fallback, a face with a name longer than 31 characters) come from
// tests/fixtures/fonts. A test program calls UseTestFonts() before it makes
// its application; the programs it starts inherit the setting.

#include <stdlib.h>

namespace test_support {

inline void UseTestFonts() { setenv("FONTCONFIG_FILE", TOVRELL_TEST_FONTS_CONF, 1); }

inline constexpr char LatinOnlyFace[] = "Tovrell Test Latin";
inline constexpr char LongNamedFace[] = "Tovrell Test Face With A Long Name";

}  // namespace test_support
