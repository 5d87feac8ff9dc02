// The window's recovery copy: written after a second without changes and
// every two seconds at most while typing goes on, the picture once per
// change; removed once nothing is unsaved; offered at the start only when
// the program that left it has gone, and answered as the user says.

#include "CommandsFixture.h"

#include "Cp1251Text.h"
#include "OsPath.h"
#include "RecoveryCopy.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace {

namespace fs = std::filesystem;

const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));
const QString Bitmap = Fixture(QStringLiteral("bitmaps/bpp24.bmp"));
const QString Question = QStringLiteral("RecoveryBox");
constexpr int Deadline = 10000;

// A copy as a program's folder holds it, read the way a later start reads it.
struct TCopy {
  fs::path Folder;
  TRecoveryRecord Record;
  TDocumentContents Contents;
};

class RecoveryTest : public CommandsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(state.isValid());
    // Before the window is made: it finds its folder when it is built.
    if (const char* before = getenv("XDG_STATE_HOME")) stateBefore = before;
    setenv("XDG_STATE_HOME", QFile::encodeName(state.path()).constData(), 1);
    root = fs::path(QFile::encodeName(state.path()).toStdString()) / "tovrell" / "recovery";
    CommandsTest::SetUp();
  }

  void TearDown() override {
    others.clear();
    CommandsTest::TearDown();
    if (stateBefore)
      setenv("XDG_STATE_HOME", stateBefore->c_str(), 1);
    else
      unsetenv("XDG_STATE_HOME");
  }

  // The folders of the programs' copies (a folder being set up is not one).
  std::vector<fs::path> folders() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error))
      if (entry->path().filename().native().front() != '.') found.push_back(entry->path());
    return found;
  }

  // The copies written so far; a copy being replaced as it is read is skipped.
  std::vector<TCopy> copies() const {
    std::vector<TCopy> found;
    for (const fs::path& folder : folders()) {
      try {
        const TBytes bytes = ReadBytes(folder / "record");
        const auto record = DecodeRecoveryRecord(std::string(bytes.begin(), bytes.end()));
        if (!record) continue;
        TCopy copy{folder, *record, {}};
        copy.Contents.Blocks = ReadDocumentFile(folder / record->BlocksFile).Blocks;
        if (!record->PictureFile.empty())
          copy.Contents.Picture = ReadDocumentFile(folder / record->PictureFile).Picture;
        found.push_back(std::move(copy));
      } catch (const std::exception&) {
      }
    }
    return found;
  }

  // The one copy there is, once it holds what `window` holds.
  std::optional<TCopy> copyOf(const TForm1& window) const {
    for (TCopy& copy : copies())
      if (SameBlocks(copy.Contents.Blocks, window.Document.Blocks) &&
          SamePicture(copy.Contents.Picture, window.Document.Picture) &&
          copy.Record.Document == window.DocumentPath)
        return std::move(copy);
    return std::nullopt;
  }
  bool waitForCopyOf(const TForm1& window) {
    return QTest::qWaitFor([&] { return copyOf(window).has_value(); }, Deadline);
  }
  bool waitForNoCopy() {
    return QTest::qWaitFor([&] { return copies().empty(); }, Deadline);
  }

  void type(TForm1& window, int k, const QString& text) {
    window.FindEditor(k)->setFocus(Qt::OtherFocusReason);
    TypeText(window.FindEditor(k), text);
  }
  void type(int k, const QString& text) { type(*form, k, text); }

  // A window as the program's start shows it: it offers the copies left;
  // the question's answer is whatever the test registered.
  std::unique_ptr<TForm1> start() {
    auto window = std::make_unique<TForm1>();
    window->OfferRecoveryAtStart = true;
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The offer is posted when the window shows.
    QCoreApplication::sendPostedEvents();
    return window;
  }

  void answer(const char* button) {
    dialogs.on(Question, [this, button](QDialog& box) {
      shownQuestion = test_support::MessageText(box);
      shownDocument = qobject_cast<QMessageBox*>(&box)->informativeText();
      shownButtons.clear();
      for (const char* name : {"recoverButton", "deleteButton", "laterButton"})
        if (auto* control = test_support::ControlOf<QAbstractButton>(box, QString::fromLatin1(name)))
          shownButtons.append(control->text());
      test_support::Click(box, QString::fromLatin1(button));
    });
  }

  QTemporaryDir state;
  std::optional<std::string> stateBefore;
  fs::path root;
  std::vector<std::unique_ptr<TForm1>> others;
  QString shownQuestion;
  QString shownDocument;
  QStringList shownButtons;
};

TEST_F(RecoveryTest, ACopyFollowsTheChangesOnceASecondPassesWithoutOne) {
  open(Letter);
  EXPECT_FALSE(fs::exists(root)) << "nothing is written while nothing is unsaved";
  type(7, QStringLiteral("Hello"));
  // The event loop has not run since: no second has passed for the window.
  EXPECT_TRUE(copies().empty());
  ASSERT_TRUE(waitForCopyOf(*form));
  const TCopy copy = *copyOf(*form);
  EXPECT_EQ(copy.Record.Document, ToPath(Letter));
  EXPECT_FALSE(copy.Contents.Picture.empty()) << "the letter's picture is part of the work";

  // Every kind of change is copied.
  click(block(1).Align == AlignRight ? 2 : 4);
  loadPicture(Bitmap);
  ASSERT_TRUE(waitForCopyOf(*form));
  form->Undo();
  ASSERT_TRUE(waitForCopyOf(*form));
  EXPECT_EQ(folders().size(), 1u);
  struct stat status {};
  ASSERT_EQ(::stat(root.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "the work is the user's alone";
}

TEST_F(RecoveryTest, TypingWithoutAPauseIsCopiedEveryTwoSecondsAtMost) {
  // A key about every tenth of a second, never the idle second: a copy comes
  // all the same, of what was typed by then.
  QString typed;
  for (int key = 0; key < 60 && copies().empty(); ++key) {
    const QString letter = QString(QChar(u'a' + key % 26));
    type(1, letter);
    typed += letter;
    QTest::qWaitFor([&] { return !copies().empty(); }, 100);
  }
  const std::vector<TCopy> written = copies();
  ASSERT_EQ(written.size(), 1u) << "no copy while typing went on";
  const QString copied = FromCp1251(written[0].Contents.Blocks[1].Text.view());
  EXPECT_TRUE(typed.startsWith(copied) && !copied.isEmpty()) << copied.toStdString();
}

TEST_F(RecoveryTest, TheCopyGoesOnceNothingIsUnsavedOrTheWorkIsGivenUp) {
  QFile::copy(Letter, scratch(QStringLiteral("letter.tvl")));
  const struct {
    const char* name;
    std::function<void()> end;
    bool kept;
  } cases[] = {
      {"saved", [&] { save(scratch(QStringLiteral("saved.tvl"))); }, false},
      {"typing undone", [&] { form->Undo(); }, false},
      {"another document opened, don't save",
       [&] {
         discardChanges();
         open(scratch(QStringLiteral("letter.tvl")));
       },
       false},
      {"closed, don't save",
       [&] {
         discardChanges();
         EXPECT_TRUE(form->close());
       },
       false},
      {"closing cancelled",
       [&] {
         dialogs.on(QStringLiteral("SaveChangesBox"),
                    [](QDialog& box) { test_support::Click(box, QStringLiteral("cancelButton")); });
         EXPECT_FALSE(form->close());
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form = std::make_unique<TForm1>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    type(2, QStringLiteral("unsaved"));
    ASSERT_TRUE(waitForCopyOf(*form));
    c.end();
    if (c.kept) {
      EXPECT_TRUE(copyOf(*form));
    } else {
      EXPECT_TRUE(waitForNoCopy());
    }
    // What is left of a copy goes with its window; a copy kept stays.
    form.reset();
    EXPECT_EQ(folders().size(), c.kept ? 1u : 0u);
    for (const fs::path& folder : folders()) fs::remove_all(folder);
  }
}

TEST_F(RecoveryTest, AtTheStartOnlyCopiesOfProgramsThatHaveGoneAreOfferedAsAsked) {
  type(1, QStringLiteral("mine"));
  ASSERT_TRUE(waitForCopyOf(*form));
  answer("laterButton");
  // The first window still runs: its copy is its own.
  others.push_back(start());
  EXPECT_EQ(dialogs.shown(Question), 0);
  others.clear();
  const TRecoveryRecord record = copies().at(0).Record;
  form.reset();  // the program ends without the question, as when it is killed
  ASSERT_EQ(copies().size(), 1u);

  form = start();
  EXPECT_EQ(dialogs.shown(Question), 1);
  const QString when =
      QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(record.SavedAt), QLocale::ShortFormat);
  EXPECT_EQ(shownQuestion, QString::fromUtf8("Восстановить несохранённый конверт от %1?").arg(when));
  EXPECT_EQ(shownButtons, (QStringList{QString::fromUtf8("Восстановить"), QString::fromUtf8("Удалить"),
                                       QString::fromUtf8("Позже")}));
  EXPECT_TRUE(shownDocument.isEmpty()) << "the work had no file";
  EXPECT_FALSE(form->History.Modified()) << "Later leaves the window's new document as it is";
  EXPECT_EQ(copies().size(), 1u) << "Later keeps the copy";

  // The question, not answered, is Later too.
  dialogs.on(Question, [](QDialog&) {});
  form = start();
  EXPECT_EQ(dialogs.shown(Question), 2);
  EXPECT_EQ(copies().size(), 1u);

  answer("deleteButton");
  form = start();
  EXPECT_EQ(dialogs.shown(Question), 3);
  EXPECT_TRUE(folders().empty()) << "Delete takes the copy away";
  form = start();
  EXPECT_EQ(dialogs.shown(Question), 3);
}

TEST_F(RecoveryTest, RecoverGivesBackTheWorkModifiedUnderItsNameAsTheNewWindowsCopy) {
  open(Letter);
  type(7, QStringLiteral("extra"));
  loadPicture(Bitmap);
  ASSERT_TRUE(waitForCopyOf(*form));
  const TBlocks blocks = form->Document.Blocks;
  const TPicture picture = form->Document.Picture;
  const QStringList texts = shownTexts();
  const fs::path folder = copyOf(*form)->Folder;
  form.reset();

  answer("recoverButton");
  form = start();
  ASSERT_EQ(dialogs.shown(Question), 1);
  EXPECT_EQ(shownDocument, QDir::toNativeSeparators(Letter));
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
  EXPECT_TRUE(SamePicture(form->Document.Picture, picture));
  EXPECT_EQ(shownTexts(), texts);
  EXPECT_EQ(form->DocumentPath, ToPath(Letter));
  EXPECT_TRUE(form->History.Modified());
  type(9, QStringLiteral("z"));
  form->Undo();
  EXPECT_TRUE(form->History.Modified()) << "nothing undoes the work back into its file";

  // The copy is the new window's: no other start offers it, and it goes on.
  others.push_back(start());
  EXPECT_EQ(dialogs.shown(Question), 1);
  others.clear();
  type(8, QStringLiteral("more"));
  ASSERT_TRUE(waitForCopyOf(*form));
  EXPECT_EQ(copyOf(*form)->Folder, folder);
  save(scratch(QStringLiteral("recovered.tvl")));
  EXPECT_TRUE(waitForNoCopy());
  const TDocumentContents saved = ReadDocumentFile(ToPath(scratch(QStringLiteral("recovered.tvl"))));
  EXPECT_TRUE(SameBlocks(saved.Blocks, form->Document.Blocks));
  EXPECT_TRUE(SamePicture(saved.Picture, picture));

  // Work that never had a file comes back without a name.
  form = std::make_unique<TForm1>();
  form->show();
  type(1, QStringLiteral("nameless"));
  ASSERT_TRUE(waitForCopyOf(*form));
  form.reset();
  form = start();
  EXPECT_EQ(dialogs.shown(Question), 2);
  EXPECT_EQ(block(1).Text.view(), "nameless");
  EXPECT_TRUE(form->DocumentPath.empty());
  EXPECT_TRUE(form->History.Modified());
}

TEST_F(RecoveryTest, TwoProgramsKeepCopiesApartAndTheNewestIsOfferedFirst) {
  type(1, QStringLiteral("first"));
  ASSERT_TRUE(waitForCopyOf(*form));
  auto second = std::make_unique<TForm1>();
  second->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
  type(*second, 1, QStringLiteral("second"));
  ASSERT_TRUE(waitForCopyOf(*second));
  ASSERT_TRUE(copyOf(*form)) << "the second program's copy is not the first one's";
  EXPECT_EQ(folders().size(), 2u);
  form.reset();
  second.reset();

  // One window holds one document: once one copy is recovered the others
  // wait for a later start.
  answer("recoverButton");
  form = start();
  EXPECT_EQ(dialogs.shown(Question), 1);
  EXPECT_EQ(block(1).Text.view(), "second");
  answer("laterButton");
  others.push_back(start());
  EXPECT_EQ(dialogs.shown(Question), 2) << "the first one's copy, and only it, is left";
}

TEST_F(RecoveryTest, APictureIsWrittenOnceHoweverMuchIsTypedAfterIt) {
  loadPicture(Bitmap);
  ASSERT_TRUE(waitForCopyOf(*form));
  const auto pictureFile = [&] { return copyOf(*form)->Folder / copyOf(*form)->Record.PictureFile; };
  const fs::path written = pictureFile();
  struct stat before {};
  ASSERT_EQ(::stat(written.c_str(), &before), 0);
  for (const char* word : {"one", "two", "three", "four"}) {
    type(2, QString::fromLatin1(word));
    ASSERT_TRUE(waitForCopyOf(*form)) << word;
  }
  struct stat after {};
  EXPECT_EQ(pictureFile(), written);
  ASSERT_EQ(::stat(written.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the picture's file was written again";
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // Taking the picture back is a change of the picture like any other.
  for (int step = 0; step < 10 && !form->Document.Picture.empty(); ++step) form->Undo();
  type(3, QStringLiteral("x"));
  ASSERT_TRUE(waitForCopyOf(*form));
  EXPECT_TRUE(copyOf(*form)->Record.PictureFile.empty());
}

TEST_F(RecoveryTest, ADocumentNamedOnTheCommandLineIsRecordedByItsWholePath) {
  ASSERT_TRUE(QFile::copy(Letter, scratch(QStringLiteral("letter.tvl"))));
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  form = std::make_unique<TForm1>();
  form->ProgramArguments = {"tovrell", "letter.tvl"};
  form->show();
  const bool opened = QTest::qWaitFor([&] { return !form->DocumentPath.empty(); }, Deadline);
  QDir::setCurrent(before);
  ASSERT_TRUE(opened);
  type(7, QStringLiteral("Hello"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !copies().empty(); }, Deadline));
  EXPECT_EQ(copies().at(0).Record.Document, ToPath(scratch(QStringLiteral("letter.tvl"))));
}

}  // namespace
