/*
 * Drives an edit history through block and picture changes on a fresh document, then checks the
 * document's contents and what the history says about undo, redo and being modified. The history
 * is handed the document with every change, undo and redo, so a test passes the same one
 * throughout. Small helpers build the documents, blocks and pictures used as input, and blocks are
 * compared as raw records.
 */
#include "EditHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

// Compares the whole record, so leftovers behind the end of the text count too; equal visible text
// is not enough.
bool SameBytes(const TTextBlock& a, const TTextBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TDocument NewDocument() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  return doc;
}

// Works on a copy, so the document's own block stays as it was until the history is given the
// result.
TTextBlock WithText(TTextBlock block, std::string_view text) {
  SetText(block, text);
  return block;
}

TPicture PictureOf(std::int32_t width, std::int32_t height, std::uint8_t fill) {
  TPicture picture;
  picture.Width = width;
  picture.Height = height;
  // The size_t factor comes first so that the product is not computed in 32 bits. A 4 by 2 picture
  // takes 24 bytes.
  picture.Pixels.assign(std::size_t{3} * width * height, fill);
  return picture;
}

TEST(EditHistory, UndoGivesBackEveryByteOfTheBlockAndRedoTheChange) {
  TDocument doc = NewDocument();
  // What a file left behind the text stays part of the record.
  SetText(doc.Blocks[3], "a long text read from a file");
  SetText(doc.Blocks[3], "short");
  const TTextBlock before = doc.Blocks[3];

  TEditHistory history;
  TTextBlock changed = WithText(before, "x");
  MoveDown(changed);
  changed.Font.Bold = 1;
  ASSERT_TRUE(history.ChangeBlock(doc, 3, changed));
  EXPECT_TRUE(SameBytes(doc.Blocks[3], changed));

  // Undo and redo return the number of the block they touched, and nothing once no step is left.
  EXPECT_EQ(history.Undo(doc), 3);
  EXPECT_TRUE(SameBytes(doc.Blocks[3], before));
  EXPECT_FALSE(history.Undo(doc).has_value());
  EXPECT_EQ(history.Redo(doc), 3);
  EXPECT_TRUE(SameBytes(doc.Blocks[3], changed));
  EXPECT_FALSE(history.Redo(doc).has_value());
}

TEST(EditHistory, ARecordThatChangesNothingMakesNoStep) {
  TDocument doc = NewDocument();
  TEditHistory history;
  EXPECT_FALSE(history.ChangeBlock(doc, 1, doc.Blocks[1]));
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.Modified());
}

// Each change is (block, burst, text); `ends` marks an EndBurst before it.
struct BurstCase {
  const char* name;
  struct Change {
    int block;
    // Zero stands for no burst: two such changes in a row stay two steps.
    int burst;
    const char* text;
    bool ends = false;
  };
  std::vector<Change> changes;
  int steps;
};

TEST(EditHistory, ChangesOfOneBurstUndoAsOneStep) {
  const BurstCase cases[] = {
      {"one burst", {{1, 1, "a"}, {1, 1, "ab"}, {1, 1, "abc"}}, 1},
      {"no burst", {{1, 0, "a"}, {1, 0, "ab"}}, 2},
      {"another burst between", {{1, 1, "a"}, {2, 2, "b"}, {1, 1, "ab"}}, 3},
      {"ended", {{1, 1, "a"}, {1, 1, "ab", true}}, 2},
      {"same burst, other block", {{1, 7, "a"}, {2, 7, "b"}}, 2},
      // Every byte as before, the one behind the text included.
      {"back where it began", {{1, 1, "a"}, {1, 1, "ab"}}, 0},
  };
  for (const BurstCase& c : cases) {
    SCOPED_TRACE(c.name);
    TDocument doc = NewDocument();
    // With "ab" as the start, the last case goes to "a" and back within one burst, and its step
    // disappears. In the "ended" case the same two texts leave two steps, because EndBurst keeps
    // them apart.
    SetText(doc.Blocks[1], "ab");
    const TDocument original = doc;
    TEditHistory history;
    for (const auto& change : c.changes) {
      if (change.ends) history.EndBurst();
      history.ChangeBlock(doc, change.block, WithText(doc.Blocks[change.block], change.text), change.burst);
    }
    int steps = 0;
    while (history.Undo(doc)) ++steps;
    EXPECT_EQ(steps, c.steps);
    for (int k = 1; k <= BlockCount; ++k) EXPECT_TRUE(SameBytes(doc.Blocks[k], original.Blocks[k])) << k;
  }
}

TEST(EditHistory, AnUndoEndsTheBurstAndANewChangeDropsWhatCouldBeRedone) {
  TDocument doc = NewDocument();
  TEditHistory history;
  history.ChangeBlock(doc, 1, WithText(doc.Blocks[1], "a"), 1);
  history.ChangeBlock(doc, 1, WithText(doc.Blocks[1], "ab"), 1);
  history.Undo(doc);
  // Burst 1 again, but the undo has closed it, so "x" opens a new step. "xy" then joins that step,
  // and a single undo leads from "xy" to the empty text.
  history.ChangeBlock(doc, 1, WithText(doc.Blocks[1], "x"), 1);
  EXPECT_FALSE(history.CanRedo());
  history.ChangeBlock(doc, 1, WithText(doc.Blocks[1], "xy"), 1);
  EXPECT_EQ(history.Undo(doc), 1);
  EXPECT_EQ(doc.Blocks[1].Text.view(), "");
  EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, ModifiedFollowsTheSavedState) {
  TDocument doc = NewDocument();
  TEditHistory history;
  EXPECT_FALSE(history.Modified());
  history.ChangeBlock(doc, 2, WithText(doc.Blocks[2], "a"));
  EXPECT_TRUE(history.Modified());
  history.Undo(doc);
  EXPECT_FALSE(history.Modified());
  history.Redo(doc);
  EXPECT_TRUE(history.Modified());

  // The saved state now lies one step in, so undoing is what makes the document modified.
  history.MarkSaved();
  EXPECT_FALSE(history.Modified());
  history.Undo(doc);
  EXPECT_TRUE(history.Modified());
  history.Redo(doc);
  EXPECT_FALSE(history.Modified());

  // Once the saved state could only be reached by a redo that a new change
  // dropped, nothing brings it back.
  history.Undo(doc);
  // This drops the redo that led to the saved "a". The undo below returns to the empty text, which
  // is not what was saved.
  history.ChangeBlock(doc, 2, WithText(doc.Blocks[2], "b"));
  history.Undo(doc);
  EXPECT_TRUE(history.Modified());

  history.Clear();
  EXPECT_FALSE(history.Modified());
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());

  // Work in no file stays modified through any undo, until it is saved.
  history.MarkUnsaved();
  EXPECT_TRUE(history.Modified());
  history.ChangeBlock(doc, 2, WithText(doc.Blocks[2], "c"));
  history.Undo(doc);
  EXPECT_TRUE(history.Modified());
  history.MarkSaved();
  EXPECT_FALSE(history.Modified());
}

TEST(EditHistory, APictureChangeMovesThePicturesInsteadOfCopyingThem) {
  TDocument doc = NewDocument();
  doc.Picture = PictureOf(4, 2, 0x11);
  // Moving a vector keeps its buffer, so an unchanged address shows that no pixels were copied.
  // Both addresses are taken before the history gets the pictures.
  const std::uint8_t* first = doc.Picture.Pixels.data();
  TPicture second = PictureOf(1000, 1000, 0x22);
  const std::uint8_t* secondPixels = second.Pixels.data();

  TEditHistory history;
  history.ChangePicture(doc, std::move(second));
  EXPECT_EQ(doc.Picture.Pixels.data(), secondPixels);
  EXPECT_TRUE(history.Modified());

  EXPECT_EQ(history.Undo(doc), PictureStep);
  EXPECT_EQ(doc.Picture.Pixels.data(), first);
  EXPECT_EQ(doc.Picture.Width, 4);
  EXPECT_FALSE(history.Modified());
  EXPECT_EQ(history.Redo(doc), PictureStep);
  EXPECT_EQ(doc.Picture.Pixels.data(), secondPixels);
  EXPECT_EQ(doc.Picture.Width, 1000);
}

TEST(EditHistory, OldStepsMakeRoomForNewOnes) {
  {
    SCOPED_TRACE("pictures over the budget");
    TDocument doc = NewDocument();
    // Up to 100 steps and 1000 bytes of kept pictures. The fourth change brings the total to 0 +
    // 300 + 300 + 1200 = 1800; the newest step stays although its 1200 bytes alone exceed the
    // budget.
    TEditHistory history(100, 1000);
    history.ChangePicture(doc, PictureOf(10, 10, 1));  // keeps the empty picture
    history.ChangePicture(doc, PictureOf(10, 10, 2));  // keeps 300 bytes
    history.ChangePicture(doc, PictureOf(20, 20, 3));  // keeps 300 more
    history.ChangePicture(doc, PictureOf(1, 1, 4));    // keeps 1200: only this one stays
    EXPECT_EQ(history.Undo(doc), PictureStep);
    EXPECT_EQ(doc.Picture.Width, 20);
    EXPECT_FALSE(history.Undo(doc).has_value());
    // The opened document can no longer be reached.
    EXPECT_TRUE(history.Modified());
  }
  {
    SCOPED_TRACE("more steps than kept");
    TDocument doc = NewDocument();
    // Five changes with room for three: the undos go from "e" through "d" and "c" to "b", and the
    // steps before that are gone.
    TEditHistory history(3);
    for (const char* text : {"a", "b", "c", "d", "e"})
      history.ChangeBlock(doc, 1, WithText(doc.Blocks[1], text));
    int steps = 0;
    while (history.Undo(doc)) ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(doc.Blocks[1].Text.view(), "b");
    EXPECT_TRUE(history.Modified());
  }
}

}  // namespace
