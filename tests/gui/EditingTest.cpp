/*
 * Sends key presses, clicks and text changes to the form and compares two results: the block's
 * stored fields and the ink found in a picture of the preview. Strips of the picture are measured
 * from the block's Top, and InkColumns gives -1 as its first column where a strip holds no ink.
 * The paint test also counts paint events, so it covers when the preview is redrawn as well as
 * what it shows.
 */
#include "WindowFixture.h"

TEST_F(WindowTest, TypingIntoEachEditorStoresTheTextAndShowsItAtOnce) {
  for (int k = 1; k <= 9; ++k) {
    SCOPED_TRACE(k);
    const int top = block(k).Top;
    EXPECT_EQ(InkColumns(preview(), top, top + 16).first, -1);
    QTest::keyClicks(form->FindEditor(k), QStringLiteral("Wj"));
    EXPECT_EQ(block(k).Text.view(), "Wj");
    EXPECT_NE(InkColumns(preview(), top, top + 16).first, -1);
  }
}

namespace {
// Returning false passes the event on, so the preview still draws itself while its paints are
// counted.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};
}  // namespace

TEST_F(WindowTest, EveryChangeRepaintsThePreviewBeforeReturningToTheEventLoop) {
  // Whatever the window system still has for the new window (a late expose)
  // is handled first, so only the changes' own paints are counted.
  QGuiApplication::sync();
  PaintCounter counter;
  form->PaintBox1->installEventFilter(&counter);
  QTest::keyClick(form->FindEditor(4), Qt::Key_M);
  // The exact count fails on a second paint for the same change as well as on a missing one.
  EXPECT_EQ(counter.paints, 1);
  click(21);
  EXPECT_EQ(counter.paints, 2);
  click(23);
  EXPECT_EQ(counter.paints, 3);
  QTest::keyClick(form->bsSkinMemo1, Qt::Key_M);
  EXPECT_EQ(counter.paints, 4);
  form->PaintBox1->removeEventFilter(&counter);
}

TEST_F(WindowTest, CyrillicTextIsStoredInTheDocumentsCodePage) {
  TypeText(form->FindEditor(2), QString::fromUtf8("Щит"));
  // Windows-1251 takes one byte per letter, so three letters become three bytes; in UTF-8 they
  // would be six.
  EXPECT_EQ(block(2).Text.view(), "\xD9\xE8\xF2");
}

TEST_F(WindowTest, MemoStoresItsLinesWithLineBreaksAndShowsEachLineOnItsOwnRow) {
  TSkinMemo* memo = form->bsSkinMemo1;
  memo->setFocus();
  QTest::keyClicks(memo, QStringLiteral("MMM"));
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("MMMMMMMM"));
  EXPECT_EQ(block(10).Text.view(), "MMM\r\n\r\nMMMMMMMM");
  EXPECT_EQ(form->MemoLines(), (QStringList{"MMM", "", "MMMMMMMM"}));

  // Three rows: ink, a gap for the empty line, ink again and wider.
  const QImage image = preview();
  const int top = block(10).Top + 10;
  const auto [firstRow, lastRow] = InkRows(image, top, top + 80);
  ASSERT_NE(firstRow, -1);
  // The ink spans two full line steps plus one glyph height, so a third of it, rounded up past the
  // division, is close to one line. With ink in rows 334 to 369 this gives 36 / 3 + 1 = 13, and
  // the gap is then sought from row 349 to 358.
  const int lineHeight = (lastRow - firstRow + 1) / 3 + 1;
  const auto firstLine = InkColumns(image, top, top + lineHeight);
  const auto emptyLine = InkColumns(image, firstRow + lineHeight + 2, firstRow + 2 * lineHeight - 2);
  EXPECT_EQ(emptyLine.first, -1);
  const auto thirdLine = InkColumns(image, lastRow - 2, lastRow + 1);
  // A new block is centred, so the longer line must start further left and end further right than
  // the first.
  EXPECT_LT(thirdLine.first, firstLine.first);
  EXPECT_GT(thirdLine.second, firstLine.second);
}

// Setting text from code normally stores it just as typing does, so Loading is what keeps both
// blocks at length 0 here.
TEST_F(WindowTest, WhileLoadingTheEditorsLeaveTheBlocksAlone) {
  form->Document.Loading = true;
  form->FindEditor(3)->setText(QStringLiteral("ignored"));
  form->bsSkinMemo1->setPlainText(QStringLiteral("ignored too"));
  EXPECT_EQ(block(3).Text.Length, 0);
  EXPECT_EQ(block(10).Text.Length, 0);
  form->Document.Loading = false;
}

// The button numbers are listed because they follow no common order: block 5 runs 29, 28, 27 where
// block 9 runs 38, 39, 40.
struct AlignCase {
  int block;
  int left, centre, right;  // button numbers
};

TEST_F(WindowTest, AlignmentButtonsPlaceTheTextLeftCentredAndRight) {
  const AlignCase cases[] = {{1, 2, 3, 4}, {5, 29, 28, 27}, {9, 38, 39, 40}};
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(c.block);
    form->FindEditor(c.block)->setText(QStringLiteral("HHHHHH"));
    const int top = block(c.block).Top;

    click(c.left);
    EXPECT_EQ(block(c.block).Align, AlignLeft);
    auto [first, last] = InkColumns(preview(), top, top + 16);
    EXPECT_GE(first, 57);
    EXPECT_LE(first, 60);
    const int width = last - first;

    click(c.right);
    EXPECT_EQ(block(c.block).Align, AlignRight);
    std::tie(first, last) = InkColumns(preview(), top, top + 16);
    // The preview is 597 wide, so right-aligned ink must end between 535 and 539, and the
    // unchanged width shows that the text was moved, not cut.
    EXPECT_LE(last, 597 - 58);
    EXPECT_GE(last, 597 - 58 - 4);
    EXPECT_EQ(last - first, width);

    click(c.centre);
    EXPECT_EQ(block(c.block).Align, AlignCenter);
    std::tie(first, last) = InkColumns(preview(), top, top + 16);
    EXPECT_NEAR((first + last) / 2.0, 597 / 2.0, 3.0);

    // Centre again: unchanged, still drawn in the same place.
    const QImage centred = preview();
    click(c.centre);
    EXPECT_EQ(block(c.block).Align, AlignCenter);
    EXPECT_EQ(preview(), centred);
    form->FindEditor(c.block)->clear();
  }
}
