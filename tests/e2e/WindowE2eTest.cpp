// The real window under X, driven the way a user drives it: click, type,
// press and hold, Alt+F4. What the window shows is read back from screenshots.

#include "ProgramWindow.h"
#include "XSession.h"

#include <QFile>
#include <QImage>
#include <QStringList>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace e2e;

class WindowE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Display().isEmpty()) GTEST_SKIP() << "TOVRELL_TEST_DISPLAY is not set (scripts/test sets it)";
    ASSERT_TRUE(dir_.isValid());
    window_ = StartProgram(program_, QStringLiteral(TOVRELL_EXE));
    ASSERT_FALSE(window_.isEmpty());
    frame_ = WindowGeometry(window_);
    caption_ = frame_.height() - 585;
  }

  void TearDown() override { StopProgram(program_); }

  // A client-area rectangle on the screen.
  QRect At(int x, int y, int width, int height) const {
    return QRect(frame_.x() + x, frame_.y() + caption_ + y, width, height);
  }

  // Client-area coordinates as screen coordinates for xdotool.
  QStringList At(int x, int y) const {
    return {QString::number(frame_.x() + x), QString::number(frame_.y() + caption_ + y)};
  }

  void Click(int x, int y) { Xdotool(QStringList{"mousemove"} + At(x, y) + QStringList{"click", "1"}); }

  // The pointer off the window, where it raises no tooltip over the preview.
  void PointerAway() { Xdotool({"mousemove", "1270", "1015"}); }

  QImage Screenshot() {
    const QString file = dir_.filePath(QStringLiteral("screen%1.png").arg(shots_++));
    RunChecked(QStringLiteral("import"), {"-window", "root", file});
    QImage image(file);
    EXPECT_FALSE(image.isNull());
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // The preview as it shows on screen: the paint box inside the scroll box's 1-pixel frame.
  QImage Preview(const QImage& screen) const {
    return screen.copy(frame_.x() + 321, frame_.y() + caption_ + 9, 597, 569);
  }

  // A pixel of the screen at client-area coordinates.
  QRgb Pixel(const QImage& screen, int x, int y) const {
    return screen.pixel(frame_.x() + x, frame_.y() + caption_ + y);
  }

  // Screenshots until one shows what `done` wants, for at most 20 s; the
  // last one taken. What it shows is then asserted as usual.
  template <class Condition>
  QImage ScreenWhen(Condition done) {
    QImage screen;
    WaitUntil([&] {
      screen = Screenshot();
      return !screen.isNull() && done(screen);
    });
    return screen;
  }

  // The window drawn where it now is: paper inside the face, the face's line.
  bool Drawn(const QImage& screen) const {
    const QImage preview = Preview(screen);
    return preview.pixel(300, 300) == qRgb(255, 255, 255) && qGray(preview.pixel(56, 300)) < 64;
  }

  // A focused editor has its border in the accent colour.
  static bool Accent(QRgb pixel) { return pixel == qRgb(0x3d, 0x7b, 0xd9); }
  // The middle of the top border of block 1's editor, (8, 32) in group box 1 at (8, 50).
  bool Editor1Focused(const QImage& screen) const { return Accent(Pixel(screen, 76, 82)); }

  QProcess program_;
  QString window_;
  QRect frame_;
  int caption_ = 0;

  QTemporaryDir dir_;

 private:
  int shots_ = 0;
};

TEST_F(WindowE2eTest, TypeAlignRightHoldDownAndCloseWithAltF4) {
  // A fixed window with our caption bar above the 945 x 585 client area.
  EXPECT_EQ(frame_.width(), 945);
  EXPECT_GT(caption_, 10);
  EXPECT_LT(caption_, 40);
  // At (506, 206) where the screen has room for it there, else moved just
  // far enough to be whole on it (no window manager moves it on Xvfb).
  const QStringList display =
      RunChecked(QStringLiteral("xdotool"), {"getdisplaygeometry"}).trimmed().split(QLatin1Char(' '));
  ASSERT_EQ(display.size(), 2);
  const QSize screenSize(display[0].toInt(), display[1].toInt());
  ASSERT_GE(screenSize.width(), frame_.width());
  ASSERT_GE(screenSize.height(), frame_.height());
  EXPECT_EQ(frame_.topLeft(), QPoint(std::min(506, screenSize.width() - frame_.width()),
                                     std::min(206, screenSize.height() - frame_.height())));
  // Then to the corner, where the screenshots are read.
  Xdotool({"windowmove", "--sync", window_, "0", "0"});
  frame_.moveTopLeft(QPoint(0, 0));

  QImage screen = ScreenWhen([&](const QImage& shot) { return Drawn(shot); });
  QImage preview = Preview(screen);
  // Paper white inside the face, the face's solid line at x = 56, nothing written.
  EXPECT_EQ(preview.pixel(300, 300), qRgb(255, 255, 255));
  EXPECT_LT(qGray(preview.pixel(56, 300)), 64);
  EXPECT_EQ(InkInRows(preview, 101, 569).top, -1);
  // The caption bar and the controls are dark; the caption is not the paper.
  EXPECT_LT(qGray(screen.pixel(frame_.x() + 400, frame_.y() + caption_ / 2)), 128);
  EXPECT_LT(qGray(screen.pixel(frame_.x() + 4, frame_.y() + caption_ + 300)), 96);

  // Type into the editor of block 1 (group box at (8, 50), editor at (8, 32)).
  // Tab then takes the focus on: once the editor shows it lost it, every key
  // typed before has been handled.
  Click(76, 93);
  PointerAway();
  ASSERT_TRUE(Editor1Focused(ScreenWhen([&](const QImage& shot) { return Editor1Focused(shot); })))
      << "the click did not focus the editor";
  Xdotool({"type", "--delay", "20", "HHHH WWWW"});
  Xdotool({"key", "Tab"});
  screen = ScreenWhen([&](const QImage& shot) { return !Editor1Focused(shot); });
  ASSERT_FALSE(Editor1Focused(screen)) << "Tab did not take the focus on";
  preview = Preview(screen);
  const Ink centred = InkInRows(preview, 130, 175);
  ASSERT_NE(centred.top, -1) << "typed text did not show in the preview";
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 597 / 2.0, 4.0);

  // Right of block 1: bsSkinSpeedButton4 at (240, 32) in the group box.
  const auto rightAligned = [](const Ink& ink) { return ink.right <= 597 - 58 && ink.right >= 597 - 58 - 5; };
  Click(260, 94);
  PointerAway();
  screen = ScreenWhen([&](const QImage& shot) { return rightAligned(InkInRows(Preview(shot), 130, 175)); });
  preview = Preview(screen);
  const Ink right = InkInRows(preview, 130, 175);
  EXPECT_TRUE(rightAligned(right)) << right.right;
  EXPECT_EQ(right.right - right.left, centred.right - centred.left);
  EXPECT_EQ(right.top, centred.top);

  // Hold Down (bsSkinSpeedButton6 at (160, 32) in the group box): held, the
  // text steps down again and again; released, it takes one more step. Once
  // the button looks as it did before, neither held nor under the pointer,
  // the release has been handled.
  const auto downButton = [&](const QImage& shot) { return shot.copy(At(168, 82, 25, 25)); };
  const QImage normal = downButton(screen);
  Xdotool(QStringList{"mousemove"} + At(180, 94) + QStringList{"mousedown", "1"});
  int whileHeld = 0;
  ScreenWhen([&](const QImage& shot) {
    whileHeld = InkInRows(Preview(shot), 130, 400).top - centred.top;
    return whileHeld >= 3;
  });
  EXPECT_GE(whileHeld, 3) << "holding Down did not repeat its step";
  Xdotool({"mouseup", "1"});
  PointerAway();
  screen = ScreenWhen([&](const QImage& shot) { return downButton(shot) == normal; });
  EXPECT_EQ(downButton(screen), normal) << "Down still looks held";
  const Ink moved = InkInRows(Preview(screen), 130, 400);
  EXPECT_GT(moved.top - centred.top, whileHeld);
  EXPECT_EQ(moved.right, right.right);

  // Three undos take back the move, the alignment and the typing, so
  // nothing is left to save.
  for (int undo = 0; undo < 3; ++undo) Xdotool({"key", "ctrl+z"});
  preview =
      Preview(ScreenWhen([&](const QImage& shot) { return InkInRows(Preview(shot), 130, 400).top == -1; }));
  EXPECT_EQ(InkInRows(preview, 130, 400).top, -1);

  // Alt+F4 then closes the window at once and ends the program.
  Xdotool({"key", "alt+F4"});
  ASSERT_TRUE(program_.waitForFinished(10000));
  EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program_.exitCode(), 0);
}

// The mail merge from the window menu, by keyboard as far as it goes: the
// data file typed into the dialog, the rows stepped in its row box, each
// row's envelope in the window's preview, and the document's own back once
// the dialog is closed, with nothing changed that would need saving.
TEST_F(WindowE2eTest, MailMergeShowsEachRowInThePreviewAndLeavesTheDocumentAsItWas) {
  const QString data = dir_.filePath(QStringLiteral("people.csv"));
  QFile file(data);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Name\nAl\nBartholomew Longname-Smith\n");
  file.close();
  Xdotool({"windowmove", "--sync", window_, "0", "0"});
  frame_.moveTopLeft(QPoint(0, 0));
  ASSERT_TRUE(Drawn(ScreenWhen([&](const QImage& shot) { return Drawn(shot); })));

  // A field typed into block 1; the merge must leave it as it is. Tab takes
  // the focus on once every key is in.
  Click(76, 93);
  PointerAway();
  ASSERT_TRUE(Editor1Focused(ScreenWhen([&](const QImage& shot) { return Editor1Focused(shot); })))
      << "the click did not focus the editor";
  Xdotool({"type", "--delay", "20", "{Name}"});
  Xdotool({"key", "Tab"});
  const QImage typed = ScreenWhen([&](const QImage& shot) { return !Editor1Focused(shot); });
  ASSERT_FALSE(Editor1Focused(typed)) << "Tab did not take the focus on";
  const Ink own = InkInRows(Preview(typed), 130, 175);
  ASSERT_NE(own.top, -1) << "the field did not show in the preview";
  const auto width = [](const Ink& ink) { return ink.right - ink.left; };
  // The ink block 1 shows once it is narrower or wider than the field.
  const auto shownWhen = [&](auto wanted) {
    return InkInRows(Preview(ScreenWhen([&](const QImage& shot) {
                       const Ink ink = InkInRows(Preview(shot), 130, 175);
                       return ink.top != -1 && wanted(width(ink));
                     })),
                     130, 175);
  };

  // Alt+Space opens the window menu, a window of its own; from its end,
  // Close, one up is the merge.
  Xdotool({"key", "alt+space"});
  ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(program_.processId()).size() == 2; }))
      << "the window menu did not show";
  Xdotool({"key", "Up", "Up", "Return"});
  const QString dialog = WaitForWindow(QStringLiteral("(Рассылка|Mail merge)"));
  ASSERT_FALSE(dialog.isEmpty()) << "the merge dialog did not show";
  // Beside the window, so the preview stays in sight.
  Xdotool({"windowmove", "--sync", dialog, "950", "0"});
  ASSERT_TRUE(WaitUntil([&] { return FocusedWindow() == dialog; })) << "the merge dialog has no focus";
  Xdotool({"type", "--delay", "15", data});
  Xdotool({"key", "Return"});
  const Ink first = shownWhen([&](int shown) { return shown < width(own); });
  ASSERT_NE(first.top, -1);
  EXPECT_LT(width(first), width(own)) << "row 1 (Al) is not in the preview";

  // Past Choose, the encoding and separator boxes, the column list and Copy
  // field to the row box, and one row on.
  Xdotool({"key", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Up"});
  const Ink second = shownWhen([&](int shown) { return shown > width(own); });
  EXPECT_GT(width(second), width(own)) << "row 2 is not in the preview";

  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitUntil([] { return !WindowShown(QStringLiteral("(Рассылка|Mail merge)")); }));
  const Ink back = InkInRows(Preview(ScreenWhen([&](const QImage& shot) {
                               const Ink ink = InkInRows(Preview(shot), 130, 175);
                               return ink.left == own.left && ink.right == own.right;
                             })),
                             130, 175);
  EXPECT_EQ(back.left, own.left);
  EXPECT_EQ(back.right, own.right);

  // Undoing the typing leaves nothing to save: Alt+F4 ends the program at once.
  // (Without a window manager, nothing gives the window the focus back.)
  Xdotool({"windowfocus", "--sync", window_});
  Xdotool({"key", "ctrl+z"});
  Xdotool({"key", "alt+F4"});
  ASSERT_TRUE(program_.waitForFinished(10000));
  EXPECT_EQ(program_.exitCode(), 0);
}

}  // namespace
