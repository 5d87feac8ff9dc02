/*
 * Checks the way from a row of data to the stored bytes and drawn texts of a document's blocks.
 * BlockTextFor is tried alone first: it turns UTF-8 into the Windows-1251 bytes of a block, or
 * gives a refusal. ParseFields and RowRangeNamed follow, which report bad input by throwing
 * EMergeError. The rest runs TMailMerge on a shared template: its constructor checks the fields
 * against the column names, then fill() makes one result for a row. That result keeps errors that
 * spoil the row apart from store errors, which concern its document alone.
 */
#include "BlockText.h"
#include "MailMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovrell;

namespace {

// Repeats a whole string, so a character of several bytes can be repeated too: two bytes of UTF-8
// taken 200 times give 400 bytes. The fill constructor of std::string repeats a single char only.
std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(BlockTextFor, KeepsTheWindowsEditingRules) {
  const std::string long255(255, 'x');
  // A text is either taken or refused: with a refusal set, the expected bytes are empty, and with
  // bytes expected the refusal is empty.
  struct Case {
    int block;
    std::string stored;
    std::string utf8;
    std::string bytes;
    std::string refusal;
  };
  // The limit of 255 counts stored bytes, and a new line break is stored as CR LF. So 253 letters
  // and a break make 253 + 2 = 255 and fit, while 254 and a break make 256 and are refused.
  for (const Case& c : {
           Case{1, "", "\xD0\x9A\xD0\xBE\xD0\xBC\xD1\x83", "\xCA\xEE\xEC\xF3", ""},
           Case{9, "", long255, long255, ""},
           Case{9, "", long255 + "x", "", "is 256 bytes long in Windows-1251, at most 255 fit"},
           Case{2, "", "a\nb", "", "takes one line, and the text holds a line break"},
           Case{3, "", "a\xC3\xA4", "", "cannot hold \"\xC3\xA4\" (U+00E4) in Windows-1251"},
           Case{3, "", "a\xFF", "", "cannot hold the byte 0xFF, which is not UTF-8, in Windows-1251"},
           Case{10, "", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd", ""},
           // What the text keeps of the stored one keeps its bytes.
           Case{10, "a\nb", "a\nb\nc", "a\nb\r\nc", ""},
           Case{10, "", std::string(253, 'x') + "\n", std::string(253, 'x') + "\r\n", ""},
           Case{10, "", std::string(254, 'x') + "\n", "",
                "is 256 bytes long in Windows-1251 (a line break counts two), at most 255 fit"},
       }) {
    const TBlockText text = BlockTextFor(c.block, c.stored, c.utf8);
    EXPECT_EQ(text.bytes, c.bytes) << c.block << " " << c.utf8;
    EXPECT_EQ(text.refusal, c.refusal) << c.block << " " << c.utf8;
  }
}

TEST(MailMerge, ParsesFieldsAndDoubledBraces) {
  // Doubled braces stand for one brace and do not end a literal part, so the comma, "{not a
  // field}" and the space before {x} come back as a single part.
  const std::vector<TFieldPart> parts = ParseFields("Dear {First name}, {{not a field}} {x}");
  // Must stop the test on a wrong count, since parts[3] is read below.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0].text, "Dear ");
  EXPECT_TRUE(parts[1].isField);
  EXPECT_EQ(parts[1].text, "First name");
  EXPECT_EQ(parts[2].text, ", {not a field} ");
  EXPECT_FALSE(parts[2].isField);
  EXPECT_EQ(parts[3].text, "x");
  EXPECT_TRUE(parts[3].isField);
  // In turn: a field never closed, a brace never opened, a brace inside a field, and a lone
  // closing brace in plain text.
  for (const char* bad : {"{open", "close}", "{a{b}", "a}b"})
    EXPECT_THROW(ParseFields(bad), EMergeError) << bad;
}

TEST(MailMerge, RowRanges) {
  // Both ends belong to the range, and "3-" has no upper end. Row 0, a range that runs backwards
  // and a leading space are refused.
  EXPECT_TRUE(RowRangeNamed("5-20").contains(5));
  EXPECT_TRUE(RowRangeNamed("5-20").contains(20));
  EXPECT_FALSE(RowRangeNamed("5-20").contains(21));
  EXPECT_FALSE(RowRangeNamed("5-20").contains(4));
  EXPECT_TRUE(RowRangeNamed("7").contains(7));
  EXPECT_FALSE(RowRangeNamed("7").contains(8));
  EXPECT_TRUE(RowRangeNamed("3-").contains(1000000));
  for (const char* bad : {"", "0", "a", "5-3", "1-2-3", "-4", " 4"})
    EXPECT_THROW(RowRangeNamed(bad), EMergeError) << bad;
}

class MailMergeRows : public testing::Test {
 protected:
  TBlocks blocks;
  // Runs before each test on a new fixture, so a test may change the blocks without touching the
  // next one. The four texts cover one field, two fields, no field, and fields on two lines.
  void SetUp() override {
    blocks[1].Text.assign("{Name}");
    blocks[2].Text.assign("{Street}, {City}");
    blocks[3].Text.assign("static");
    blocks[10].Text.assign("{Name}\n{Note}");
  }
};

TEST_F(MailMergeRows, FillsEachBlockFromItsColumns) {
  const TMailMerge merge(blocks, {"Name", "Street", "City", "Note"});
  EXPECT_TRUE(merge.hasFields());
  // The no-break space is two bytes in UTF-8 and the single byte A0 in Windows-1251. The literal
  // is split before the 1 because a hex escape takes in every hex digit that follows it.
  const TMailMerge::TResult r = merge.fill(1, {"Ann",
                                               "Main St\xC2\xA0"
                                               "1",
                                               "Oslo", "Ring\ntwice"});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.blocks[1].Text.view(), "Ann");
  EXPECT_EQ(r.blocks[2].Text.view(),
            "Main St\xA0"
            "1, Oslo");
  EXPECT_EQ(r.blocks[3].Text.view(), "static");
  EXPECT_EQ(r.blocks[10].Text.view(), "Ann\r\nRing\r\ntwice");
  // The texts as drawn: UTF-8, the template's own blocks too.
  EXPECT_EQ(r.texts[1], "Main St\xC2\xA0" "1, Oslo");
  // The blocks are indexed by block number but the texts from 0, so texts[2] belongs to blocks[3].
  EXPECT_EQ(r.texts[2], "static");
  EXPECT_EQ(r.texts[9], "Ann\nRing\ntwice");
  EXPECT_TRUE(r.storeErrors.empty());
  // A short row's missing fields are empty.
  const TMailMerge::TResult shortRow = merge.fill(2, {"Bo"});
  EXPECT_TRUE(shortRow.errors.empty());
  // Only the fields become empty; the template's own comma, space and line break stay.
  EXPECT_EQ(shortRow.blocks[2].Text.view(), ", ");
  EXPECT_EQ(shortRow.blocks[10].Text.view(), "Bo\r\n");
}

TEST_F(MailMergeRows, ErrorsNameRowColumnAndBlock) {
  const TMailMerge merge(blocks, {"Name", "Street", "City", "Note"});
  struct Case {
    std::vector<std::string> row;
    std::vector<std::string> errors;
  };
  // The length is that of the filled text, the template's own characters included: 200 + 2 for the
  // comma and space + 60 = 262, and 1 + 2 for the line break + 256 = 259.
  for (const Case& c : std::vector<Case>{
           {{"A\nB", "s", "c"},
            {"row 4, column \"Name\", block 1: the text takes one line, and the text holds a line break"}},
           {{"a", std::string(200, 's'), std::string(60, 'c')},
            {"row 4, columns \"Street\", \"City\", block 2: the text is 262 characters long, at most 255 fit"}},
           // Characters are counted, whatever their script: 200 Greek letters are 400 bytes.
           {{"a", Repeated("\xCE\xB6", 200), std::string(60, 'c')},
            {"row 4, columns \"Street\", \"City\", block 2: the text is 262 characters long, at most 255 fit"}},
           {{"a", "s", "c", std::string(256, 'n')},
            {"row 4, column \"Note\", block 10: the text is 259 characters long (a line break counts two), at "
             "most 255 fit"}},
           {{"a", "s", "c", "", "extra"}, {"row 4: 5 fields, but the header names 4 columns"}},
       }) {
    // The whole list is compared, so a second error would fail too. "A\nB" also goes into block
    // 10, but that block takes several lines and adds no error.
    EXPECT_EQ(merge.fill(4, c.row).errors, c.errors);
  }
  // Empty fields past the header are what a spreadsheet's trailing separators leave.
  EXPECT_TRUE(merge.fill(4, {"a", "s", "c", "", "", ""}).errors.empty());
}

// Names in any script are drawn as they are; only the row's document, kept
// in Windows-1251, cannot hold them, and says which character and column.
TEST_F(MailMergeRows, TextsInAnyScriptMergeAndOnlyTheirDocumentIsRefused) {
  const TMailMerge merge(blocks, {"Name", "Street", "City", "Note"});
  const std::string zoe = "Zo\xC3\xAB M\xC3\xBCller";                     // Zoë Müller
  const std::string greek = "\xCE\x96\xCF\x89\xCE\xAE";                      // Ζωή
  const std::string kazakh = "\xD3\x98\xD0\xB9\xD0\xB3\xD0\xB5\xD1\x80\xD1\x96\xD0\xBC";  // Әйгерім
  const TMailMerge::TResult r = merge.fill(7, {zoe, greek, "Almaty", kazakh});
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.texts[0], zoe);
  EXPECT_EQ(r.texts[1], greek + ", Almaty");
  EXPECT_EQ(r.texts[9], zoe + "\n" + kazakh);
  // One error for each block, naming the first character that does not fit: block 10 holds two
  // such names, yet only the column "Name" is reported.
  EXPECT_EQ(r.storeErrors,
            (std::vector<std::string>{
                "row 7, column \"Name\", block 1: the text cannot hold \"\xC3\xAB\" (U+00EB) in Windows-1251",
                "row 7, column \"Street\", block 2: the text cannot hold \"\xCE\x96\" (U+0396) in Windows-1251",
                "row 7, column \"Name\", block 10: the text cannot hold \"\xC3\xAB\" (U+00EB) in Windows-1251"}));
  // Cyrillic is what Windows-1251 holds: the document stores it.
  const TMailMerge::TResult cyrillic = merge.fill(8, {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "s", "c", "n"});
  EXPECT_TRUE(cyrillic.storeErrors.empty());
  EXPECT_EQ(cyrillic.blocks[1].Text.view(), "\xC8\xE2\xE0\xED");
}

TEST_F(MailMergeRows, TemplatesAreCheckedOnceForAllRows) {
  try {
    // The missing column is found by the constructor, before a row is filled.
    TMailMerge(blocks, {"Name", "Street", "Note"});
    ADD_FAILURE();
  } catch (const EMergeError& e) {
    EXPECT_STREQ(e.what(), "block 2: the field {City} names no column (the columns are: Name, Street, Note)");
  }
  // Each column is present this time, so the unclosed brace alone makes the constructor throw.
  blocks[5].Text.assign("{oops");
  EXPECT_THROW(TMailMerge(blocks, {"Name", "Street", "City", "Note"}), EMergeError);
  EXPECT_FALSE(TMailMerge(TBlocks{}, {"x"}).hasFields());
}

}  // namespace
