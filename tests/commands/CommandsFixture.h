#pragma once
// The main window with its file dialogs answered from a queue of names (or
// Cancel), its error boxes' texts collected, and a scratch folder for documents.

#include "WindowFixture.h"

#include "DocumentFile.h"
#include "Envelope.h"
#include "FileDialogs.h"
#include "FileHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <deque>
#include <optional>
#include <vector>

using namespace tovrell;

inline QString Fixture(const QString& name) { return QStringLiteral(TOVRELL_FIXTURES "/") + name; }

inline bool SameBlocks(const TBlocks& a, const TBlocks& b) {
  return std::memcmp(a.all().data(), b.all().data(), sizeof(TTextBlock) * BlockCount) == 0;
}

inline bool SamePicture(const TPicture& a, const TPicture& b) {
  return a.Width == b.Width && a.Height == b.Height && a.Pixels == b.Pixels;
}

// Counts the preview's paint events while alive.
struct PaintCounter : QObject {
  explicit PaintCounter(QWidget* watched) : watched_(watched) { watched_->installEventFilter(this); }
  ~PaintCounter() override { watched_->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;

 private:
  QWidget* watched_;
};

class CommandsTest : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    files.answerIn(dialogs);
    WindowTest::SetUp();
    QTest::qWait(20);  // let the first paints after showing pass
  }

  void TearDown() override {
    EXPECT_TRUE(answers.empty()) << answers.size() << " dialog answers left over";
    EXPECT_EQ(requests.size(), commands_)
        << "a command that showed no dialog, or a dialog no command asked for";
    WindowTest::TearDown();
  }

  // Clicks a document button with its dialog answered by `answer` (nothing: Cancel).
  void command(int button, std::optional<QString> answer) {
    expectFileDialog(std::move(answer));
    click(button);
  }
  // A file dialog that something other than a click on its button will show.
  void expectFileDialog(std::optional<QString> answer) {
    answers.push_back(std::move(answer));
    ++commands_;
  }
  // From now on the question before an edited document is replaced is
  // answered "Don't save".
  void discardChanges() {
    dialogs.on(QStringLiteral("SaveChangesBox"),
               [](QDialog& box) { test_support::Click(box, QStringLiteral("discardButton")); });
  }
  void open(const QString& path) { command(61, path); }
  void save(const QString& path) { command(62, path); }
  void loadPicture(const QString& path) { command(63, path); }

  QString scratch(const QString& name) const { return dir.filePath(name); }

  // Takes the error texts shown so far.
  QStringList takeErrors() { return std::exchange(errors, {}); }

  // The envelope `doc` makes on a fresh preview surface.
  static QImage Rendered(const TDocument& doc) {
    return RenderEnvelope(doc, PreviewSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  }

  // What the window shows: the nine editors and the memo.
  QStringList shownTexts() const {
    QStringList texts;
    for (int k = 1; k <= 9; ++k) texts.append(form->FindEditor(k)->text());
    texts.append(form->bsSkinMemo1->toPlainText());
    return texts;
  }

  QTemporaryDir dir;
  test_support::FileDialogScript files;
  std::deque<std::optional<QString>>& answers = files.answers;
  const std::vector<test_support::ShownFileDialog>& requests = files.shown;

 private:
  std::size_t commands_ = 0;
};
