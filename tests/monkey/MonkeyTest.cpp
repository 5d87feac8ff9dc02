// A seeded random run of the real window: clicks on its buttons and scroll
// bars, typing into the editors and the memo, held Up and Down buttons, its
// dialogs answered at random, documents and pictures opened from the
// fixtures, good and bad. After every event each block must still be where
// the window could have put it, each editor must show exactly what its
// block stores, the preview must paint, and an error box may only have
// answered a file that cannot be read.
//
// TOVRELL_MONKEY_SEED repeats a run (the seed is printed at its start);
// TOVRELL_MONKEY_EVENTS sets its length.

#include "WindowFixture.h"

#include "PictureFile.h"
#include "Cp1251Text.h"
#include "DocumentFile.h"
#include "FileHelpers.h"
#include "OsPath.h"
#include "Sanitizers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

std::uint64_t SeedForThisRun() {
  bool given = false;
  const qulonglong seed = qEnvironmentVariable("TOVRELL_MONKEY_SEED").toULongLong(&given);
  if (given) return seed;
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

// Fewer under the sanitizers, which make each event a few times slower, so
// the run stays well under a minute there too.
int EventsForThisRun() {
  bool given = false;
  const int events = qEnvironmentVariableIntValue("TOVRELL_MONKEY_EVENTS", &given);
  if (given && events > 0) return events;
  return test_support::SanitizerBuild ? 1000 : 2000;
}

// A file the window may be asked to open, and whether it can be read as such.
struct TCandidate {
  QString path;
  bool readable;
};

// Characters typed: ASCII, Cyrillic and signs Windows-1251 has, and some it
// lacks (the editors must refuse those), one outside the BMP among them.
const QStringList Keys = {
    QStringLiteral("a"),  QStringLiteral("Z"), QStringLiteral("7"), QStringLiteral(" "),
    QStringLiteral("\""), QStringLiteral("%"), QStringLiteral("ж"), QStringLiteral("Я"),
    QStringLiteral("ё"),  QStringLiteral("№"), QStringLiteral("€"), QStringLiteral("—"),
    QStringLiteral("中"), QStringLiteral("ā"), QStringLiteral("😀"), QStringLiteral("\t"),
};

class MonkeyTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(scratch.isValid());
    collectCandidates();
    answerDialogs();
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool chance(int percent) { return pick(100) < percent; }

  void collectCandidates() {
    const QDir fixtures(QStringLiteral(TOVRELL_FIXTURES));
    QStringList documents = {fixtures.filePath(QStringLiteral("red-blue-2x1.tvl"))};
    for (const QString& name : QDir(fixtures.filePath(QStringLiteral("documents"))).entryList(QDir::Files))
      documents.append(fixtures.filePath(QStringLiteral("documents/") + name));
    QStringList bitmaps;
    for (const QString& name : QDir(fixtures.filePath(QStringLiteral("bitmaps"))).entryList(QDir::Files))
      bitmaps.append(fixtures.filePath(QStringLiteral("bitmaps/") + name));
    // A document cut short, and one with a byte too many.
    const QByteArray letter = FileBytes(documents.value(1, documents.front()));
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("cut.tvl"), letter.left(letter.size() / 2)},
                                      std::pair{QStringLiteral("long.tvl"), letter + '\0'}}) {
      QFile file(scratch.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(bytes);
      documents.append(file.fileName());
    }
    // One with its blocks at the edges of the face, where Up and Down have
    // to stop, and texts at their limit, with the line breaks only a file
    // can bring into them.
    {
      TDocument edges;
      InitialiseDocument(edges, DefaultFontRecord());
      for (int k = 1; k <= BlockCount; ++k) {
        TTextBlock& block = edges.Blocks[k];
        block.Top = std::array{MinTop, MaxTop, MinTop + 1, MaxTop - 1}[static_cast<std::size_t>(k % 4)];
        block.Align = AlignLeft + k % 3;
        const std::string line =
            k % 2 ? std::string("ab\r\ncd\ref\ngh") : std::string("\xc6\xe8\xe7\xed\xfc ");
        std::string text;
        while (text.size() + line.size() <= MaxTextLength) text += line;
        if (k % 3 == 0) text.resize(MaxTextLength, 'x');
        SetText(block, text);
      }
      documents.append(scratch.filePath(QStringLiteral("edges.tvl")));
      WriteDocumentFile(ToPath(documents.back()), edges.Blocks, edges.Picture);
    }

    // Which of them can be read is the libraries' word, so the window is
    // held to showing an error exactly when they refuse a file.
    for (const QString& path : documents + bitmaps) {
      try {
        ReadDocumentFile(ToPath(path));
        (documents.contains(path) ? documentFiles : otherFiles).push_back({path, true});
      } catch (...) {
        (documents.contains(path) ? documentFiles : otherFiles).push_back({path, false});
      }
      try {
        LoadPictureFile(path);
        pictureFiles.push_back({path, true});
      } catch (...) {
        pictureFiles.push_back({path, false});
      }
    }
  }

  void answerDialogs() {
    for (const char* name : {"bsSkinOpenDialog1", "bsSkinSaveDialog1", "bsSkinOpenPictureDialog1"})
      dialogs.on(QString::fromLatin1(name), [this](QDialog& dialog) {
        // Taken by the one dialog it was meant for: a dialog opened by a
        // click elsewhere is cancelled.
        const QString answer = std::exchange(fileAnswer, QString());
        if (answer.isEmpty() || !test_support::EnterFileName(dialog, answer))
          QTest::keyClick(&dialog, Qt::Key_Escape);
      });
    dialogs.on(QStringLiteral("bsSkinFontDialog1"), [this](QDialog& dialog) { answerFontDialog(dialog); });
    dialogs.on(QStringLiteral("ColourDialog"), [](QDialog& dialog) { dialog.reject(); });
    // Printing is offered nowhere to print to (the test has no spooler of its
    // own): whichever of the two answers comes, it is let go.
    dialogs.on(QStringLiteral("bsSkinSmallPrintDialog1"), [](QDialog& dialog) { dialog.reject(); });
    dialogs.on(QStringLiteral("MessageBox"), [](QDialog& box) { test_support::PressOk(box); });
    // Opening over typed work asks first: mostly the work is let go, now and
    // then the opening is called off.
    dialogs.on(QStringLiteral("SaveChangesBox"), [this](QDialog& box) {
      questionCancelled = chance(15);
      if (questionCancelled) fileAnswer.clear();
      test_support::Click(
          box, questionCancelled ? QStringLiteral("cancelButton") : QStringLiteral("discardButton"));
    });
  }

  void answerFontDialog(QDialog& dialog) {
    if (chance(50)) {
      if (auto* size = dialog.findChild<QSpinBox*>(QStringLiteral("SizeBox")))
        size->setValue(chance(90) ? 1 + pick(72) : 1 + pick(size->maximum()));
      if (auto* face = dialog.findChild<QComboBox*>(QStringLiteral("FaceBox")); face && face->count() > 0)
        face->setCurrentIndex(pick(face->count()));
      for (const char* style : {"BoldBox", "ItalicBox", "UnderlineBox", "StrikeOutBox"})
        if (auto* box = dialog.findChild<QCheckBox*>(QString::fromLatin1(style)); box && chance(30))
          box->toggle();
      if (auto* colour = dialog.findChild<QComboBox*>(QStringLiteral("ColorBox"));
          colour && colour->count() > 1)
        colour->setCurrentIndex(pick(colour->count() - 1));  // not "Other...", a dialog of its own
    }
    if (chance(70))
      test_support::PressOk(dialog);
    else
      test_support::PressCancel(dialog);
  }

  // The block editors and the memo, by block.
  QWidget* editorOf(int block) const {
    return block == BlockCount ? static_cast<QWidget*>(form->bsSkinMemo1) : form->FindEditor(block);
  }

  void typeInto(QWidget* editor) {
    editor->setFocus(Qt::OtherFocusReason);
    // Now and then a long text in one go, as an input method or a paste
    // brings it, enough to run into the block's limit.
    if (chance(5)) {
      QString text;
      for (int n = 40 + pick(260); n > 0; --n) text += Keys[pick(static_cast<int>(Keys.size()))];
      Deliver(editor, text);
      return;
    }
    for (int keys = 1 + pick(12); keys > 0; --keys) {
      if (chance(75)) {
        const QString key = Keys[pick(static_cast<int>(Keys.size()))];
        Deliver(editor, key);
        continue;
      }
      static const std::pair<int, Qt::KeyboardModifiers> Special[] = {
          {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier},
          {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::NoModifier},
          {Qt::Key_Home, Qt::NoModifier},      {Qt::Key_End, Qt::ShiftModifier},
          {Qt::Key_Return, Qt::NoModifier},    {Qt::Key_Enter, Qt::NoModifier},
          {Qt::Key_Up, Qt::NoModifier},        {Qt::Key_Z, Qt::ControlModifier},
          {Qt::Key_Y, Qt::ControlModifier},    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
          {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_X, Qt::ControlModifier},
          {Qt::Key_V, Qt::ControlModifier},
      };
      const auto& [key, modifiers] = Special[pick(static_cast<int>(std::size(Special)))];
      QTest::keyClick(editor, static_cast<Qt::Key>(key), modifiers);
    }
  }

  // One key press and release carrying `text`, as a keyboard layout or an
  // input method delivers it (Qt Test's own helper knows ASCII only).
  static void Deliver(QWidget* widget, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
  }

  static QPoint AnyPointIn(const QWidget* widget, std::mt19937_64& random) {
    return {std::uniform_int_distribution<int>(0, widget->width() - 1)(random),
            std::uniform_int_distribution<int>(0, widget->height() - 1)(random)};
  }

  // One random event; `description` says what it was, `errorExpected` whether
  // it opened a file that cannot be read.
  void randomEvent(std::string& description, bool& errorExpected) {
    std::ostringstream said;
    errorExpected = false;
    const int what = pick(1000);
    if (what < 350) {
      const int block = 1 + pick(BlockCount);
      said << "type into block " << block;
      typeInto(editorOf(block));
    } else if (what < 700) {
      const int number = 1 + pick(60);
      said << "click bsSkinSpeedButton" << number;
      QTest::mouseClick(form->SpeedButton(number), Qt::LeftButton);
    } else if (what < 715) {
      // Up and Down of some block, held for a few of their repeats.
      const int number = std::array{5, 6, 8, 7, 14, 13, 23, 24, 55, 56}[static_cast<std::size_t>(pick(10))];
      const int held = 120 + pick(250);
      said << "hold bsSkinSpeedButton" << number << " for " << held << " ms";
      TSkinSpeedButton* button = form->SpeedButton(number);
      QTest::mousePress(button, Qt::LeftButton);
      QTest::qWait(held);
      QTest::mouseRelease(button, Qt::LeftButton);
    } else if (what < 800) {
      QWidget* bar = chance(50) ? static_cast<QWidget*>(form->bsSkinScrollBar1) : form->bsSkinScrollBar2;
      const QPoint at = AnyPointIn(bar, random);
      said << "click " << bar->objectName().toStdString() << " at " << at.x() << "," << at.y();
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
    } else if (what < 850) {
      QWidget* target = chance(50) ? static_cast<QWidget*>(form->bsSkinMemo1) : form->PaintBox1;
      const int delta = chance(50) ? 120 : -120;
      said << "wheel " << delta << " over " << target->objectName().toStdString();
      const QPoint at = AnyPointIn(target, random);
      QWheelEvent wheel(at, target->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
    } else if (what < 900) {
      const QPoint at = AnyPointIn(form.get(), random);
      QWidget* target = form->childAt(at);
      if (!target) target = form.get();
      said << "click " << target->objectName().toStdString() << " at " << at.x() << "," << at.y();
      QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(form.get(), at));
    } else if (what < 940) {
      openDocument(said, errorExpected);
    } else if (what < 975) {
      loadPicture(said, errorExpected);
    } else if (what < 995) {
      saveDocument(said);
    } else {
      said << "print";
      QTest::mouseClick(form->SpeedButton(64), Qt::LeftButton);
    }
    description = said.str();
  }

  // Clicks `button` with its file dialog given one of `files` or, now and
  // then, cancelled; the file given, if any.
  const TCandidate* chooseFile(int button, const std::vector<TCandidate>& files, std::ostringstream& said) {
    const bool cancel = chance(10);
    const TCandidate& file = files[static_cast<std::size_t>(pick(static_cast<int>(files.size())))];
    fileAnswer = cancel ? QString() : file.path;
    said << "bsSkinSpeedButton" << button << " with " << (cancel ? "(cancelled)" : file.path.toStdString());
    QTest::mouseClick(form->SpeedButton(button), Qt::LeftButton);
    return cancel ? nullptr : &file;
  }

  void openDocument(std::ostringstream& said, bool& errorExpected) {
    const TBlocks before = form->Document.Blocks;
    questionCancelled = false;
    const TCandidate* file = chooseFile(61, chance(70) ? documentFiles : otherFiles, said);
    if (!file) return;
    if (questionCancelled) {
      said << " (called off at the question)";
      EXPECT_TRUE(SameBlocks(form->Document.Blocks, before)) << said.str();
      return;
    }
    errorExpected = !file->readable;
    documentReplaced = file->readable;
    const TBlocks expected = file->readable ? ReadDocumentFile(ToPath(file->path)).Blocks : before;
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, expected)) << said.str();
  }

  void loadPicture(std::ostringstream& said, bool& errorExpected) {
    const TPicture before = form->Document.Picture;
    const TCandidate* file = chooseFile(63, pictureFiles, said);
    if (!file) return;
    errorExpected = !file->readable;
    const TPicture expected = file->readable ? LoadPictureFile(file->path) : before;
    const TPicture& now = form->Document.Picture;
    EXPECT_TRUE(now.Width == expected.Width && now.Height == expected.Height && now.Pixels == expected.Pixels)
        << said.str();
  }

  void saveDocument(std::ostringstream& said) {
    const QString name = scratch.filePath(QStringLiteral("saved-%1").arg(pick(3)));
    fileAnswer = name;
    said << "save " << name.toStdString();
    QTest::mouseClick(form->SpeedButton(62), Qt::LeftButton);
    const TDocumentContents saved = ReadDocumentFile(ToPath(name + QStringLiteral(".tvl")));
    EXPECT_TRUE(SameBlocks(saved.Blocks, form->Document.Blocks)) << said.str();
  }

  static bool SameBlocks(const TBlocks& a, const TBlocks& b) {
    return std::memcmp(a.all().data(), b.all().data(), sizeof(TTextBlock) * BlockCount) == 0;
  }

  // What must hold after every event; empty when it all does.
  std::string brokenRule(const TBlocks& before) const {
    std::ostringstream broken;
    for (int k = 1; k <= BlockCount; ++k) {
      const TTextBlock& now = form->Document.Blocks[k];
      const TTextBlock& was = before[k];
      // The move buttons keep a block inside the face; a document may bring
      // one from outside, which then only moves back towards it.
      const bool wasInside = was.Top >= MinTop && was.Top <= MaxTop;
      if (wasInside && (now.Top < MinTop || now.Top > MaxTop))
        broken << "block " << k << " moved out of the face to " << now.Top << "; ";
      if (now.Align != was.Align && (now.Align < AlignLeft || now.Align > AlignRight))
        broken << "block " << k << " got alignment " << now.Align << "; ";
      if (k < BlockCount) {
        const QString shown = form->FindEditor(k)->text();
        if (shown != FromCp1251(now.Text))
          broken << "editor " << k << " shows \"" << shown.toStdString() << "\" but its block stores \""
                 << FromCp1251(now.Text).toStdString() << "\"; ";
      } else {
        const auto stored = form->bsSkinMemo1->storedBytesFor(form->bsSkinMemo1->editedText());
        if (!stored || *stored != now.Text.view())
          broken << "the memo shows \"" << form->bsSkinMemo1->editedText().toStdString()
                 << "\" but block 10 stores \"" << FromCp1251(now.Text).toStdString() << "\"; ";
      }
    }
    return broken.str();
  }

  QTemporaryDir scratch;
  std::mt19937_64 random;
  std::vector<TCandidate> documentFiles;  // documents, good and bad
  std::vector<TCandidate> otherFiles;     // the pictures, opened as documents
  std::vector<TCandidate> pictureFiles;
  bool questionCancelled = false;  // the last save question was answered Cancel
  QString fileAnswer;              // what the next file dialog is given; empty: Cancel
  bool documentReplaced = false;   // the last event opened a document
};

TEST_F(MonkeyTest, RandomUseKeepsEveryBlockAndTheEditorsInStep) {
  const std::uint64_t seed = SeedForThisRun();
  const int events = EventsForThisRun();
  std::cout << "TOVRELL_MONKEY_SEED=" << seed << " TOVRELL_MONKEY_EVENTS=" << events << std::endl;
  SCOPED_TRACE("TOVRELL_MONKEY_SEED=" + std::to_string(seed));
  random.seed(seed);

  std::deque<std::string> lastEvents;
  const auto history = [&] {
    std::string text;
    for (const std::string& event : lastEvents) text += "\n  " + event;
    return text;
  };
  int changed = 0;  // events that changed some block
  int refused = 0;  // files refused with an error box
  for (int event = 0; event < events; ++event) {
    TBlocks before = form->Document.Blocks;
    documentReplaced = false;
    std::string description;
    bool errorExpected = false;
    randomEvent(description, errorExpected);
    lastEvents.push_back(std::to_string(event) + ": " + description);
    if (lastEvents.size() > 12) lastEvents.pop_front();

    // Whatever the event left queued (an editor going back to its block, a
    // paint's error box) runs before the checks. Every change repainted the
    // preview as it happened, so a paint that failed has shown its box.
    QCoreApplication::processEvents();

    const QStringList shown = std::exchange(errors, {});
    const bool errorsAsExpected = errorExpected ? shown.size() == 1 : shown.isEmpty();
    ASSERT_TRUE(errorsAsExpected) << "error boxes: " << shown.join(QLatin1Char('|')).toStdString()
                                  << history();
    refused += static_cast<int>(shown.size());
    if (!SameBlocks(before, form->Document.Blocks)) ++changed;
    // A document opened is checked against its file instead; its blocks
    // may lie anywhere.
    if (documentReplaced) before = form->Document.Blocks;
    const std::string broken = brokenRule(before);
    ASSERT_TRUE(broken.empty()) << broken << history();
    ASSERT_FALSE(HasFailure()) << history();
  }
  std::cout << changed << " events changed the document, " << refused << " files were refused" << std::endl;
  // Events that never reached the window would pass every check above.
  EXPECT_GT(changed, events / 5);
}

}  // namespace
