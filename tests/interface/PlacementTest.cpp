#include "ModalDialog.h"
#include "ScreenPlacement.h"
#include "Unit2.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace tovrell;

namespace {

TEST(PlaceOnScreen, KeepsWhatFitsMovesJustEnoughAndCentresWhatCannotFit) {
  const QRect laptop(0, 0, 1280, 720);
  const QRect rightScreen(1920, 0, 1280, 1024);
  const struct {
    QRect frame;
    QRect available;
    QPoint place;
  } cases[] = {
      {{506, 206, 945, 609}, QRect(0, 0, 1920, 1080), {506, 206}},  // fits where it is
      {{506, 100, 945, 609}, laptop, {335, 100}},                   // too far right
      {{506, 206, 945, 609}, laptop, {335, 111}},                   // too far right and down
      {{-50, -20, 300, 200}, laptop, {0, 0}},                       // partly above and left
      {{506, 206, 945, 800}, laptop, {335, -40}},                   // taller than the screen
      {{0, 0, 1400, 800}, laptop, {-60, -40}},                      // larger every way
      {{3000, 206, 945, 609}, rightScreen, {2255, 206}},            // a screen not at the origin
      {{100, 100, 945, 609}, rightScreen, {1920, 100}},             // brought over to it
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceOnScreen(c.frame, c.available), c.place)
        << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
}

TEST(PlaceBeside, PutsTheDialogWhereTheWindowStaysInView) {
  const QRect wide(0, 0, 1920, 1080);
  const QRect laptop(0, 0, 1280, 720);
  const QRect window(100, 50, 945, 609);  // right edge at 1044
  const struct {
    const char* where;
    QRect frame;
    QRect window;
    QRect available;
    QPoint place;
  } cases[] = {
      {"right of it", {0, 0, 480, 500}, window, wide, {1053, 50}},
      {"left of it, no room right", {0, 0, 480, 500}, QRect(900, 50, 945, 609), wide, {412, 50}},
      {"right, moved up to stay whole", {0, 0, 480, 500}, QRect(100, 700, 945, 300), wide, {1053, 580}},
      {"no room either side: the right has more", {300, 100, 480, 500}, window, laptop, {800, 50}},
      {"no room either side: the left has more", {0, 0, 480, 500}, QRect(300, 50, 945, 609), laptop, {0, 50}},
      {"taller than the screen", {0, 0, 480, 1200}, window, wide, {1053, -60}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceBeside(c.frame, c.window, c.available), c.place) << c.where;
}

// Run on a 1280 x 720 screen (the laptop fixture).
class LaptopScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 720));
  }
};

TEST_F(LaptopScreen, WindowMovesJustEnoughToBeWhole) {
  TForm1 form;
  // 945 x 609 with its caption bar: 335 = 1280 - 945, 111 = 720 - 609.
  EXPECT_EQ(form.pos(), QPoint(335, 111));
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.frameGeometry(), QRect(335, 111, 945, 609));
}

TEST_F(LaptopScreen, DialogsStayOnTheScreen) {
  TForm1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // A dialog over a window that was dragged partly off the screen is pushed
  // into the corner; one larger than the screen is centred on it. Frames
  // count: the platform gives dialogs a frame of its own.
  form.move(1000, 500);
  const QRect screen(0, 0, 1280, 720);
  for (const QSize size : {QSize(500, 400), QSize(1400, 800)}) {
    QDialog dialog(&form);
    dialog.resize(size);
    QRect shown;
    const ModalHandlerScope handler([&](QDialog& d) { shown = d.frameGeometry(); });
    ExecModal(dialog);
    if (screen.contains(QRect(QPoint(), size))) {
      EXPECT_TRUE(screen.contains(shown)) << size.width();
      EXPECT_EQ(shown.bottomRight(), screen.bottomRight());
    } else {
      EXPECT_EQ(shown.center(), screen.center()) << size.width();
    }
  }
}

}  // namespace
