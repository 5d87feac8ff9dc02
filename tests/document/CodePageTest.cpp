#include "CodePage.h"

#include <gtest/gtest.h>

#include <string>

#ifdef __GLIBC__
#include <iconv.h>
#endif

using namespace tovrell;

namespace {

struct TPair {
  const char* Utf8;
  const char* Cp1251;
};

TEST(CodePage, ConvertsKnownTextsBothWays) {
  const TPair pairs[] = {
      {"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"ЁёЇїІіЄєҐґЎў", "\xA8\xB8\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4\xA1\xA2"},
      {"АЯая", "\xC0\xDF\xE0\xFF"},
      {"€ № « » – — …", "\x88 \xB9 \xAB \xBB \x96 \x97 \x85"},
      {"Line one\r\nLine two", "Line one\r\nLine two"},
      {"", ""},
  };
  for (const auto& pair : pairs) {
    EXPECT_EQ(Cp1251ToUtf8(pair.Cp1251), pair.Utf8);
    EXPECT_EQ(Utf8ToCp1251(pair.Utf8), pair.Cp1251);
    EXPECT_TRUE(CanStoreInCp1251(pair.Utf8)) << pair.Utf8;
  }
}

TEST(CodePage, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1251ToUtf8(all);
  EXPECT_TRUE(CanStoreInCp1251(utf8));
  EXPECT_EQ(Utf8ToCp1251(utf8), all);
  // The one byte without a character in the page.
  EXPECT_EQ(Cp1251ToUtf8("\x98"), "\xEF\xBF\xBD");
}

#ifdef __GLIBC__
// An independent table: the C library's own converter, byte by byte.
TEST(CodePage, AgreesWithTheSystemConverter) {
  const iconv_t cd = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x80; b < 0x100; ++b) {
    if (b == 0x98) continue;
    char in[1] = {static_cast<char>(b)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1)) << b;
    EXPECT_EQ(Cp1251ToUtf8(std::string(1, static_cast<char>(b))), std::string(out, sizeof out - outLeft))
        << "byte " << b;
  }
  iconv_close(cd);
}
#endif

TEST(CodePage, RefusesWhatThePageCannotHold) {
  const TPair cases[] = {
      {"café", "caf?"},  // Latin letters with accents are not in the page
      {"a漢b", "a?b"},
      {"x😀y", "x?y"},                // four-byte sequence: one character, one '?'
      {"\xC3", "?"},                 // cut-off sequence
      {"\xC0\x80", "??"},            // overlong NUL
      {"\xED\xA0\x80", "???"},       // a surrogate half
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"ab\x80"
       "c",
       "ab?c"},  // stray continuation byte
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CanStoreInCp1251(c.Utf8)) << c.Cp1251;
    EXPECT_EQ(Utf8ToCp1251(c.Utf8), c.Cp1251);
  }
}

// Long ASCII runs are checked eight bytes at a time: a fault is found
// wherever it falls against them.
TEST(CodePage, TellsUtf8FromOtherBytes) {
  const std::string ascii = "eight ch";
  for (std::size_t before = 0; before <= 17; ++before) {
    const std::string lead = (ascii + ascii + ascii).substr(0, before);
    EXPECT_TRUE(IsUtf8(lead + "\xD0\x9C" + ascii)) << before;
    EXPECT_TRUE(IsUtf8(lead + "\xF0\x9F\x98\x80")) << before;
    for (const char* bad : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "\x80", "\xFF"}) {
      EXPECT_FALSE(IsUtf8(lead + bad)) << before << " " << bad;
      EXPECT_FALSE(IsUtf8(lead + bad + ascii + ascii)) << before << " " << bad;
    }
  }
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(EqualsIgnoringAsciiCase("Charset", "cHARSET"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("charset", "charse"));
  EXPECT_FALSE(EqualsIgnoringAsciiCase("\xD0\x90", "\xD0\xB0")) << "only ASCII letters";
  EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{")) << "only letters";
}

// Office files keep their texts as UTF-16, pairs of surrogates and all.
TEST(CodePage, ConvertsUtf16) {
  EXPECT_EQ(Utf16ToUtf8(u"Zoë Пётр"), "Zoë Пётр");
  EXPECT_EQ(Utf16ToUtf8(u"x😀y"), "x😀y");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83D, u'b', 0xDE00}), "a\uFFFDb\uFFFD");
}

}  // namespace
