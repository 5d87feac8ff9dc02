/*
 * Checks the in-memory document without touching files: the state a new one starts in, the default
 * font, the numbering of the blocks, and the functions that move, align and fill a block. Font
 * records are compared byte by byte, and the texts are also checked behind their length, because
 * the whole fixed-size record counts and not just what is visible. Each test builds its own
 * document or block, so the order they run in does not matter.
 */
#include "Document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tovrell;

namespace {

bool SameBytes(const TFontRecord& a, const TFontRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Document, NewDocumentHasTenCentredEmptyBlocks) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  for (int k = 1; k <= BlockCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(doc.Blocks[k].Align, AlignCenter);
    // The blocks start 20 apart, and the literals after the loop pin both ends of the formula: 120
    // + 20 * 1 = 140 and 120 + 20 * 10 = 320.
    EXPECT_EQ(doc.Blocks[k].Top, 120 + 20 * k);
    EXPECT_EQ(doc.Blocks[k].Text.Length, 0);
    EXPECT_TRUE(SameBytes(doc.Blocks[k].Font, DefaultFontRecord()));
  }
  EXPECT_EQ(doc.Blocks[1].Top, 140);
  EXPECT_EQ(doc.Blocks[10].Top, 320);
  EXPECT_TRUE(doc.Picture.empty());
  EXPECT_FALSE(doc.PictureLoaded);
  EXPECT_FALSE(doc.Loading);
}

TEST(Document, DefaultFont) {
  const TFontRecord font = DefaultFontRecord();
  EXPECT_EQ(font.Name.view(), "MS Sans Serif");
  EXPECT_EQ(font.Size, 8);
  EXPECT_EQ(font.Height, -11);
  EXPECT_EQ(font.Charset, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(font.Color), 0xFF000008u);
  EXPECT_EQ(font.Bold + font.Italic + font.Underline + font.StrikeOut, 0);
}

TEST(Document, BlocksAreNumberedOneToTen) {
  TBlocks blocks;
  blocks[1].Top = 1;
  blocks[10].Top = 10;
  // The index operator counts from 1 while all() is an ordinary sequence, so block 1 is its front
  // and block 10 its back. Both neighbours of the range, 0 and 11, throw.
  EXPECT_EQ(blocks.all().front().Top, 1);
  EXPECT_EQ(blocks.all().back().Top, 10);
  EXPECT_THROW(blocks[0], std::out_of_range);
  EXPECT_THROW(blocks[11], std::out_of_range);
}

enum class TMove { Up, Down };

// A move is one pixel and happens only if it does not start at or beyond the limit it heads for:
// 101 going up, 614 going down. Values outside are not pulled to the nearest limit, so 100 moved
// up stays 100 and does not become 101.
TEST(Document, MovesKeepTopInsideTheFaceButLeaveOutsideValuesAlone) {
  struct TCase {
    std::int32_t Top;
    TMove Move;
    std::int32_t Expected;
  };
  const TCase cases[] = {
      {102, TMove::Up, 101},
      {101, TMove::Up, 101},
      {101, TMove::Down, 102},
      {613, TMove::Down, 614},
      {614, TMove::Down, 614},
      {614, TMove::Up, 613},
      // Tops outside the range come only from files: the blocked direction
      // does nothing, the other one walks back one pixel at a time.
      {50, TMove::Up, 50},
      {50, TMove::Down, 51},
      {100, TMove::Up, 100},
      {700, TMove::Down, 700},
      {700, TMove::Up, 699},
      {615, TMove::Down, 615},
      {-5, TMove::Down, -4},
      {INT32_MAX, TMove::Up, INT32_MAX - 1},
  };
  for (const auto& c : cases) {
    TTextBlock block;
    block.Top = c.Top;
    c.Move == TMove::Up ? MoveUp(block) : MoveDown(block);
    EXPECT_EQ(block.Top, c.Expected) << "from " << c.Top << (c.Move == TMove::Up ? " up" : " down");
  }
}

TEST(Document, SetAlignStoresTheValue) {
  TTextBlock block;
  for (const std::int32_t align : {AlignLeft, AlignCenter, AlignRight}) {
    SetAlign(block, align);
    EXPECT_EQ(block.Align, align);
  }
}

TEST(Document, TextIsCutAt255Bytes) {
  TTextBlock block;
  std::string text(300, 'x');
  // The letters vary so that keeping the wrong 255 of the 300 bytes would show.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  SetText(block, text);
  EXPECT_EQ(block.Text.Length, 255);
  EXPECT_EQ(block.Text.view(), text.substr(0, 255));

  // Exactly 255 bytes is the longest text that is stored whole.
  SetText(block, std::string(255, 'y'));
  EXPECT_EQ(block.Text.view(), std::string(255, 'y'));
}

TEST(Document, ShorterTextKeepsTheBytesBehindItsLength) {
  TTextBlock block;
  SetText(block, "0123456789");
  SetText(block, "abc");
  EXPECT_EQ(block.Text.view(), "abc");
  // Only the new characters and the length are written: "abc" covers "012", and "3456789" stays
  // behind it.
  EXPECT_EQ(std::string(block.Text.Chars.data(), 10), "abc3456789");
}

}  // namespace
