/*
 * Splits stored bytes into lines and turns edited UTF-8 text back into Windows-1251 bytes, against
 * tables of expected results. The memo path takes the stored bytes along with the edited text,
 * because breaks that were already there keep their form. The editor path sees the new text alone.
 * Both return an empty optional when the result would not fit or cannot be encoded.
 */
#include "BlockText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

using tovrell::EditorTextBytes;
using tovrell::MemoLines;
using tovrell::MemoTextBytes;

// A break ends a line without opening another, so "\r" holds one empty line and "one\r\n" still
// holds one line. The results are views, so the text must outlive them.
TEST(BlockText, MemoLinesBreakAtEveryKindOfLineBreak) {
  struct Case {
    std::string stored;
    std::vector<std::string_view> lines;
  };
  for (const Case& c : {
           Case{"", {}},
           Case{"one", {"one"}},
           Case{"one\r\ntwo", {"one", "two"}},
           Case{"one\r\n\r\nthree", {"one", "", "three"}},
           Case{"one\r\n", {"one"}},
           Case{"one\r\n\r\n", {"one", ""}},
           Case{"AAAA\nBBBB", {"AAAA", "BBBB"}},
           Case{"a\nb\rc", {"a", "b", "c"}},
           Case{"a\n\rb", {"a", "", "b"}},  // LF CR is two breaks, not one
           Case{"a\r\r\nb", {"a", "", "b"}},
           Case{"\r", {""}},
           Case{"\n\n", {"", ""}},
           Case{"x\xA0y", {"x\xA0y"}},
       }) {
    EXPECT_EQ(MemoLines(c.stored), c.lines) << c.stored;
  }
}

// Stored breaks are reused and added ones become CR LF: "a\nb\r\nc\rd" that gains a fifth line
// keeps its LF, CR LF and CR and ends in "\r\ne".
TEST(BlockText, AMemoEditKeepsTheBytesItLeftAlone) {
  struct Case {
    std::string stored;
    std::string edited;  // UTF-8, '\n' between lines
    std::optional<std::string> bytes;
  };
  const std::string full(255, 'm');
  // The LF counts as one byte, so 127 + 1 + 127 just fits. Turning it into CR LF would make 256
  // and refuse even the change of a single letter.
  const std::string lonelyBreaks = std::string(127, 'a') + "\n" + std::string(127, 'b');  // 255 bytes
  for (const Case& c : {
           Case{"", "one\ntwo", "one\r\ntwo"}, Case{"AAAA\nBBBB", "AAAA\nBBBBC", "AAAA\nBBBBC"},
           Case{"AAAA\rBBBB", "XAAAA\nBBBB", "XAAAA\rBBBB"},
           Case{"a\nb\r\nc\rd", "a\nb\nc\nd\ne", "a\nb\r\nc\rd\r\ne"}, Case{"a\nb", "ab", "ab"},
           Case{"a\nb", "a\nx\nb", "a\nx\r\nb"},      // the first break matches the stored one
           Case{"x\xA0y", "x\xC2\xA0y!", "x\xA0y!"},  // a non-breaking space stays one
           Case{"\xCA\xEE", "\xD0\x9A\xD0\xBE\xD0\xBC", "\xCA\xEE\xEC"},
           Case{"one\r\n", "one\n2", "one\r\n2"},
           Case{lonelyBreaks, std::string(127, 'a') + "\n" + std::string(126, 'b'),
                std::string(127, 'a') + "\n" + std::string(126, 'b')},
           // An edit that would make more than 255 bytes is refused, never cut.
           Case{full, full + "x", std::nullopt},
           Case{lonelyBreaks, "x" + std::string(126, 'a') + "\n" + std::string(127, 'b'),
                "x" + std::string(126, 'a') + "\n" + std::string(127, 'b')},
           Case{lonelyBreaks, std::string(127, 'a') + "\n\n" + std::string(127, 'b'), std::nullopt},
           Case{"", "a\xE4\xB8\xAD", std::nullopt},  // not in the code page
       }) {
    EXPECT_EQ(MemoTextBytes(c.stored, c.edited), c.bytes) << c.stored << " -> " << c.edited;
  }
}

TEST(BlockText, EditorTextIsStoredAsItStandsOrNotAtAll) {
  EXPECT_EQ(EditorTextBytes("\xD0\x96\xE2\x82\xAC"), "\xC6\x88");  // "Ж€"
  EXPECT_EQ(EditorTextBytes("a\nb"), "a\nb");
  EXPECT_EQ(EditorTextBytes(std::string(255, 'x')), std::string(255, 'x'));
  EXPECT_EQ(EditorTextBytes(std::string(256, 'x')), std::nullopt);
  // One character outside the code page refuses the whole text; no question mark takes its place.
  EXPECT_EQ(EditorTextBytes("x\xF0\x9F\x98\x80"), std::nullopt);
}

}  // namespace
