#pragma once
// The real window at the screen's corner, started in a home of its own for
// each test (its settings, its recent documents and the desktop's list of
// them start empty), and what tests read off it and do to it: the preview
// as the screen shows it, clicks, the window menu's commands, and files
// dragged onto it from another program through XDND.

#include "XSession.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {

// Ink (dark pixels) inside the envelope's face on the preview.
struct Ink {
  int left = -1, right = -1, top = -1;
};

inline Ink InkInRows(const QImage& preview, int top, int bottom) {
  Ink ink;
  for (int y = top; y < bottom; ++y)
    for (int x = 58; x < 539; ++x)
      if (qGray(preview.pixel(x, y)) < 128) {
        if (ink.top < 0) ink.top = y;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
  return ink;
}

// The window menu's commands, counted up from its last entry (Close), as
// Up reaches them from a menu just opened.
enum class MenuCommand { MailMerge = 2, CopyEnvelope = 6, PastePicture = 7, RecentDocuments = 8 };

// What the window answered a drag, as the dragging program saw it.
struct DragAnswer {
  bool answered = false;  // the window said whether it takes the drop
  bool accepted = false;
  bool dropped = false;   // the drop was made, not called off
  bool finished = false;  // the window said it is done with the data
};

class ProgramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Display().isEmpty()) GTEST_SKIP() << "TOVRELL_TEST_DISPLAY is not set (scripts/test sets it)";
    ASSERT_TRUE(dir_.isValid());
  }

  void TearDown() override { StopProgram(program_); }

  // Starts the program with `arguments`, its window at the screen's corner
  // with the keyboard (no window manager gives it one). Called through
  // ASSERT_NO_FATAL_FAILURE.
  void Start(const QStringList& arguments = {}) {
    QProcessEnvironment environment = XEnvironment();
    environment.insert(QStringLiteral("HOME"), Scratch(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    window_ = StartProgram(program_, QStringLiteral(TOVRELL_EXE), arguments, environment);
    ASSERT_FALSE(window_.isEmpty()) << "the window did not show";
    Xdotool({"windowmove", "--sync", window_, "0", "0"});
    caption_ = WindowGeometry(window_).height() - 585;
    ASSERT_GT(caption_, 0);
    Focus();
  }

  // Gives the window the keyboard back, as a click on it would.
  void Focus() { Xdotool({"windowfocus", "--sync", window_}); }

  // Ends the program as the user does, with nothing left to save.
  void Quit() {
    Focus();
    Xdotool({"key", "alt+F4"});
    ASSERT_TRUE(program_.waitForFinished(10000)) << "the window stayed open";
    EXPECT_EQ(program_.exitCode(), 0);
  }

  QString Scratch(const QString& name) const { return dir_.filePath(name); }
  QString ConfigHome() const { return Scratch(QStringLiteral("home/.config")); }
  QString DataHome() const { return Scratch(QStringLiteral("home/.local/share")); }

  QString WriteFile(const QString& name, const QByteArray& bytes) const {
    QFile file(Scratch(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << name.toStdString();
    return file.fileName();
  }

  // Client-area coordinates on the screen.
  QPoint At(int x, int y) const { return {x, caption_ + y}; }
  // The preview's, inside the scroll box's 1-pixel frame at (321, 9).
  QPoint OnPreview(int x, int y) const { return At(321 + x, 9 + y); }

  void Click(QPoint at) {
    Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }

  // The pointer off the window, where it raises no tooltip.
  void PointerAway() { Xdotool({"mousemove", "1270", "700"}); }

  // The preview as the screen shows it now.
  QImage Preview() {
    const QString file = Scratch(QStringLiteral("screen%1.png").arg(shots_++));
    RunChecked(QStringLiteral("import"), {"-window", "root", file});
    const QImage screen(file);
    EXPECT_FALSE(screen.isNull());
    QFile::remove(file);
    const QPoint origin = OnPreview(0, 0);
    return screen.copy(origin.x(), origin.y(), 597, 569).convertToFormat(QImage::Format_RGB32);
  }

  // The preview once it shows what `done` wants, for at most 20 s; the last
  // one seen. What it shows is then asserted as usual.
  template <class Condition>
  QImage PreviewWhen(Condition done) {
    QImage preview;
    WaitUntil([&] {
      preview = Preview();
      return !preview.isNull() && done(preview);
    });
    return preview;
  }

  // The question the window asks (a second window with the program's
  // title), once it shows and has the keyboard; empty when none came.
  QString WaitForQuestion() {
    QStringList others;
    const bool shown = WaitUntil([&] {
      others = RunTool(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Tovrell$"})
                   .output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
      others.removeAll(window_);
      return others.size() == 1;
    });
    if (!shown || !WaitUntil([&] { return FocusedWindow() == others.front(); })) return {};
    return others.front();
  }

  // Opens the window menu with Alt+Space and chooses `command`; a command
  // with a menu of its own is only opened, its first entry active.
  void ChooseFromWindowMenu(MenuCommand command) {
    Focus();
    const qsizetype before = VisibleWindowsOf(program_.processId()).size();
    Xdotool({"key", "alt+space"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(program_.processId()).size() == before + 1; }))
        << "the window menu did not show";
    for (int up = 0; up < static_cast<int>(command); ++up) Xdotool({"key", "Up"});
    if (command != MenuCommand::RecentDocuments) return Xdotool({"key", "Return"});
    Xdotool({"key", "Right"});
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(program_.processId()).size() == before + 2; }))
        << "the recent documents did not show";
  }

  // Drags `urls` from another program onto the preview at `at`, moving over
  // it until the window has said whether it takes them, and lets go there.
  DragAnswer DropOnPreview(const QList<QUrl>& urls, QPoint at = {300, 300}) {
    QStringList arguments;
    for (const QUrl& url : urls) arguments << url.toString(QUrl::FullyEncoded);
    QProcess source;
    source.setProcessEnvironment(XEnvironment());
    source.start(QStringLiteral(TOVRELL_DRAG_SOURCE), arguments);
    DragAnswer answer;
    const QString window = source.waitForStarted() ? WaitForWindow(QStringLiteral("Drag source")) : QString();
    EXPECT_FALSE(window.isEmpty()) << "the dragging program did not show";
    if (window.isEmpty()) {
      StopProgram(source);
      return answer;
    }
    // What it said so far, line by line; a line not yet whole matches nothing.
    QByteArray said;
    const auto saw = [&](const char* line) {
      if (source.state() == QProcess::Running) source.waitForReadyRead(20);
      said += source.readAllStandardOutput();
      return said.split('\n').contains(line);
    };
    const QRect frame = WindowGeometry(window);
    Xdotool({"mousemove", QString::number(frame.center().x()), QString::number(frame.center().y()),
             "mousedown", "1"});
    EXPECT_TRUE(WaitUntil([&] { return saw("dragging"); })) << "the drag did not start";
    // The window is asked again at every move over it.
    const QPoint target = OnPreview(at.x(), at.y());
    int move = 0;
    answer.answered = WaitUntil([&] {
      Xdotool({"mousemove", QString::number(target.x() + move++ % 2), QString::number(target.y())});
      return saw("accepted") || saw("refused");
    });
    answer.accepted = saw("accepted");
    Xdotool({"mouseup", "1"});
    EXPECT_TRUE(source.waitForFinished(30000)) << "the dragging program did not end";
    answer.dropped = saw("dropped copy");
    answer.finished = saw("finished");
    StopProgram(source);
    PointerAway();
    return answer;
  }

  QProcess program_;
  QString window_;

 private:
  QTemporaryDir dir_;
  int caption_ = 0;
  int shots_ = 0;
};

}  // namespace e2e
