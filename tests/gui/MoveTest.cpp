#include "WindowFixture.h"

#include <QAbstractEventDispatcher>
#include <QMouseEvent>

#include <limits>

namespace {

void SendMove(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

// The intervals, in ms, of the timers that run for `button` or any object
// it holds: what can still act on it without further input.
QList<int> RunningTimers(QObject* button) {
  QList<int> intervals;
  QList<QObject*> objects = button->findChildren<QObject*>();
  objects.prepend(button);
  for (QObject* object : objects)
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance()->registeredTimers(object))
      intervals << timer.interval;
  return intervals;
}

// Counts the timer ticks that reach a button while it is held: the ticks that
// repeat its step. Seen before the button sees them, so after any event
// processing the count and the steps taken agree exactly.
struct RepeatTicks : QObject {
  explicit RepeatTicks(QAbstractButton* button) : button(button) { button->installEventFilter(this); }
  ~RepeatTicks() override { button->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer && button->isDown()) ++held;
    return false;
  }
  QAbstractButton* button;
  int held = 0;
};

// Lets the window handle events until `done` holds; the test's own timeout
// bounds a wait that never ends.
template <class Condition>
bool Eventually(Condition done) {
  return QTest::qWaitFor(done, std::numeric_limits<int>::max());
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
  TSkinSpeedButton* up = form->SpeedButton(23);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const int before = block(4).Top;
    // Press and release back to back, with no event loop between them: the
    // repeat timer the press set never gets its turn, as in any click
    // shorter than its first step.
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(RunningTimers(up), QList<int>{100});
    EXPECT_EQ(block(4).Top, before);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(block(4).Top, before - 1);
    EXPECT_EQ(RunningTimers(up), QList<int>{});
  }
}

TEST_F(WindowTest, HoldingUpRepeatsEveryHundredMillisecondsAndOnceMoreOnRelease) {
  TSkinSpeedButton* up = form->SpeedButton(5);
  RepeatTicks ticks(up);
  QTest::mousePress(up, Qt::LeftButton);
  EXPECT_EQ(block(1).Top, 140);
  for (int wanted = 1; wanted <= 4; ++wanted) {
    SCOPED_TRACE(wanted);
    ASSERT_TRUE(Eventually([&] { return ticks.held >= wanted; }));
    // One step a tick, and the next tick set 100 ms on.
    EXPECT_EQ(block(1).Top, 140 - ticks.held);
    EXPECT_EQ(RunningTimers(up), QList<int>{100});
  }
  const int held = ticks.held;
  QTest::mouseRelease(up, Qt::LeftButton);
  EXPECT_EQ(block(1).Top, 140 - held - 1);
  EXPECT_EQ(RunningTimers(up), QList<int>{});
}

TEST_F(WindowTest, HeldStepsPauseWhileThePointerIsOffTheButton) {
  TSkinSpeedButton* down = form->SpeedButton(6);
  RepeatTicks ticks(down);
  QTest::mousePress(down, Qt::LeftButton);
  SendMove(down, QPoint(5, 5));
  SendMove(down, QPoint(5, -40));
  // Off the button nothing is held and no timer is left to take a step,
  // however long the pointer stays away.
  EXPECT_FALSE(down->isDown());
  EXPECT_EQ(RunningTimers(down), QList<int>{});
  EXPECT_EQ(block(1).Top, 140);

  // Back on it, the steps start over: the first 100 ms on.
  SendMove(down, QPoint(5, 5));
  EXPECT_TRUE(down->isDown());
  EXPECT_EQ(RunningTimers(down), QList<int>{100});
  ASSERT_TRUE(Eventually([&] { return ticks.held >= 2; }));
  EXPECT_EQ(block(1).Top, 140 + ticks.held);

  // Released off the button: no extra step, and none to come.
  SendMove(down, QPoint(5, -40));
  const int releasedAt = block(1).Top;
  EXPECT_EQ(releasedAt, 140 + ticks.held);
  QTest::mouseRelease(down, Qt::LeftButton, {}, QPoint(5, -40));
  EXPECT_EQ(block(1).Top, releasedAt);
  EXPECT_EQ(RunningTimers(down), QList<int>{});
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
