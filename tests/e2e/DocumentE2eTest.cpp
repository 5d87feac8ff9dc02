// The real program under X: a document opened through the open dialog by
// keyboard, edited, saved under a new name through the save dialog, and the
// saved file checked byte for byte; typed work saved from the question the
// window asks on closing.

#include "FileHelpers.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

class DocumentE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Display().isEmpty()) GTEST_SKIP() << "TOVRELL_TEST_DISPLAY is not set (scripts/test sets it)";
    ASSERT_TRUE(dir_.isValid());
    window_ = StartProgram(program_, QStringLiteral(TOVRELL_EXE));
    ASSERT_FALSE(window_.isEmpty());
    // The whole window in view at the screen's corner; the caption bar's
    // height is what the window has above its 585-pixel client area.
    Xdotool({"windowmove", "--sync", window_, "0", "0"});
    caption_ = WindowGeometry(window_).height() - 585;
    ASSERT_GT(caption_, 0);
  }

  void TearDown() override { StopProgram(program_); }

  // The program handles its input in the order it came, so what is typed or
  // clicked next needs no wait for this click.
  void Click(int x, int y) {
    Xdotool({"mousemove", QString::number(x), QString::number(caption_ + y), "click", "1"});
  }

  // Clicks a document button, types `path` into the dialog's file name box and
  // presses Return until the dialog has closed.
  void ChooseThroughDialog(QPoint button, const QString& title, const QString& path) {
    Click(button.x(), button.y());
    AnswerFileDialog(title, path);
  }

  void AnswerFileDialog(const QString& title, const QString& path) {
    e2e::AnswerFileDialog(program_.processId(), title, path);
  }

  QRgb PreviewPixel(int x, int y) {
    const QString file = dir_.filePath(QStringLiteral("screen%1.png").arg(shots_++));
    RunTool(QStringLiteral("import"), {"-window", "root", file});
    // The paint box sits inside the scroll box's 1-pixel frame at (321, 9).
    return QImage(file).pixel(321 + x, caption_ + 9 + y);
  }

  QString Scratch(const QString& name) const { return dir_.filePath(name); }

  QProcess program_;
  QString window_;

 private:
  QTemporaryDir dir_;
  int caption_ = 0;
  int shots_ = 0;
};

TEST_F(DocumentE2eTest, OpenEditAndSaveUnderANewNameThroughTheDialogs) {
  const QString fixture = QStringLiteral(TOVRELL_FIXTURES "/documents/letter.tvl");
  ASSERT_TRUE(QFile::copy(fixture, Scratch(QStringLiteral("letter.tvl"))));

  // "Открыть" at (8, 8), 73 x 32.
  ChooseThroughDialog({44, 24}, QStringLiteral("Open file"), Scratch(QStringLiteral("letter.tvl")));
  // The picture's top-left pixel stretched over the face, once the window shows the document.
  QRgb corner = 0;
  WaitUntil([&] { return (corner = PreviewPixel(117, 110)) == qRgb(255, 200, 200); });
  EXPECT_EQ(corner, qRgb(255, 200, 200));

  // Block 7's editor: group box 2 at (8, 186), editor at (8, 128), empty in the file.
  Click(76, 186 + 128 + 11);
  Xdotool({"type", "--delay", "20", "Hello"});

  // "Сохранить" at (80, 8), 89 x 32; the name is typed without its extension.
  ChooseThroughDialog({124, 24}, QStringLiteral("Save file"), Scratch(QStringLiteral("saved")));
  // The file is written whole under a temporary name and then renamed.
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(Scratch(QStringLiteral("saved.tvl"))); }));

  // The file's bytes with block 7's text changed: its length, then the typed
  // characters over the start of what the area held behind the old text.
  QByteArray expected = FileBytes(fixture);
  const qsizetype text7 = 540 * 6 + 284;
  expected[text7] = 5;
  expected.replace(text7 + 1, 5, "Hello");
  EXPECT_EQ(FileBytes(Scratch(QStringLiteral("saved.tvl"))), expected);
  EXPECT_EQ(FileBytes(Scratch(QStringLiteral("letter.tvl"))), FileBytes(fixture));
}

TEST_F(DocumentE2eTest, TypedWorkIsSavedFromTheQuestionOnClosing) {
  // Block 7's editor: group box 2 at (8, 186), editor at (8, 128).
  Click(76, 186 + 128 + 11);
  Xdotool({"type", "--delay", "20", "Hello"});
  Xdotool({"key", "alt+F4"});

  // The question is a second window with the program's title; Return is its
  // Save, once it has the focus.
  AnswerQuestion(program_.processId(), window_, QStringLiteral("Return"));
  AnswerFileDialog(QStringLiteral("Save file"), Scratch(QStringLiteral("typed")));

  ASSERT_TRUE(program_.waitForFinished(10000)) << "the window stayed open after saving";
  EXPECT_EQ(program_.exitCode(), 0);
  const QByteArray saved = FileBytes(Scratch(QStringLiteral("typed.tvl")));
  const qsizetype text7 = 540 * 6 + 284;
  ASSERT_GT(saved.size(), text7 + 6);
  EXPECT_EQ(saved[text7], 5);
  EXPECT_EQ(saved.mid(text7 + 1, 5), "Hello");
}

}  // namespace
