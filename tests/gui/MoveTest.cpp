#include "WindowFixture.h"

#include <QElapsedTimer>
#include <QMouseEvent>

namespace {

void SendMove(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

}  // namespace

TEST_F(WindowTest, UpAndDownStopAtTheFaceLines) {
  struct Case {
    int block, button, from;
    std::vector<int> after;  // Top after each click
  };
  const Case cases[] = {
      {1, 5, 102, {101, 101}},  // Up
      {1, 6, 613, {614, 614}},  // Down
      {10, 55, 103, {102, 101, 101}},
      {7, 49, 612, {613, 614, 614}},
      {2, 8, 90, {90}},      // below the bound: Up does nothing
      {2, 7, 90, {91, 92}},  // ... and Down walks back in
      {3, 13, 700, {700}},   // above it: Down does nothing
      {3, 14, 700, {699}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.button << " from " << c.from);
    block(c.block).Top = c.from;
    for (int expected : c.after) {
      click(c.button);
      EXPECT_EQ(block(c.block).Top, expected);
    }
  }
}

TEST_F(WindowTest, ButtonsActOnReleaseOverTheButtonNotAtThePress) {
  TSkinSpeedButton* down = form->SpeedButton(6);
  TSkinSpeedButton* right = form->SpeedButton(4);
  QTest::mousePress(right, Qt::LeftButton);
  EXPECT_EQ(block(1).Align, AlignCenter);
  QTest::mouseRelease(right, Qt::LeftButton);
  EXPECT_EQ(block(1).Align, AlignRight);

  // Released off the button: nothing at all.
  QTest::mousePress(form->SpeedButton(2), Qt::LeftButton);
  SendMove(form->SpeedButton(2), QPoint(-30, 5));
  QTest::mouseRelease(form->SpeedButton(2), Qt::LeftButton, {}, QPoint(-30, 5));
  EXPECT_EQ(block(1).Align, AlignRight);

  QTest::mousePress(down, Qt::LeftButton);
  EXPECT_EQ(block(1).Top, 140);
  QTest::mouseRelease(down, Qt::LeftButton);
  EXPECT_EQ(block(1).Top, 141);
}

TEST_F(WindowTest, AShortClickOnUpMovesExactlyOnePixel) {
  for (int i = 0; i < 5; ++i) {
    const int before = block(4).Top;
    QElapsedTimer held;
    QTest::mousePress(form->SpeedButton(23), Qt::LeftButton);
    held.start();
    QTest::qWait(30);
    QTest::mouseRelease(form->SpeedButton(23), Qt::LeftButton);
    // A loaded machine may stretch the wait into a real hold; only a click
    // that stayed short must move exactly one pixel.
    if (held.elapsed() < 90) {
      EXPECT_EQ(block(4).Top, before - 1);
    }
  }
}

TEST_F(WindowTest, HoldingUpRepeatsEveryHundredMillisecondsAndOnceMoreOnRelease) {
  TSkinSpeedButton* up = form->SpeedButton(5);
  QElapsedTimer held;
  QTest::mousePress(up, Qt::LeftButton);
  held.start();
  QTest::qWait(550);
  const qint64 elapsed = held.elapsed();
  const int beforeRelease = block(1).Top;
  QTest::mouseRelease(up, Qt::LeftButton);
  // A step at 100, 200, ... ms of holding, and one at the release.
  const int expected = static_cast<int>(elapsed / 100) + 1;
  const int moved = 140 - block(1).Top;
  EXPECT_GE(moved, expected - 2);
  EXPECT_LE(moved, expected);
  EXPECT_EQ(beforeRelease - block(1).Top, 1);
}

TEST_F(WindowTest, HeldStepsPauseWhileThePointerIsOffTheButton) {
  TSkinSpeedButton* down = form->SpeedButton(6);
  QTest::mousePress(down, Qt::LeftButton);
  SendMove(down, QPoint(5, 5));
  SendMove(down, QPoint(5, -40));
  const int offAt = block(1).Top;
  QTest::qWait(450);
  EXPECT_EQ(block(1).Top, offAt);
  SendMove(down, QPoint(5, 5));
  QTest::qWait(350);
  EXPECT_GT(block(1).Top, offAt);
  // Released off the button: no extra step.
  SendMove(down, QPoint(5, -40));
  const int releasedAt = block(1).Top;
  QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(5, -40));
  QTest::qWait(250);
  EXPECT_EQ(block(1).Top, releasedAt);
}

TEST_F(WindowTest, MovingABlockMovesItsTextInThePreview) {
  form->FindEditor(8)->setText(QStringLiteral("HHHH"));
  const int top = block(8).Top;
  const int firstRow = InkRows(preview(), top - 5, top + 25).first;
  ASSERT_NE(firstRow, -1);
  for (int i = 0; i < 7; ++i) click(48);  // Down of block 8
  EXPECT_EQ(block(8).Top, top + 7);
  EXPECT_EQ(InkRows(preview(), top - 5, top + 32).first, firstRow + 7);
}
