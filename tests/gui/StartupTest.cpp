// What a start does besides building the window: the document type is
// registered with the desktop, and the document named on the command line
// (as a double-click passes it) is opened without holding up the window.

#include "WindowFixture.h"

#include "BackgroundWork.h"
#include "CodePage.h"
#include "DocumentFile.h"
#include "FileHelpers.h"
#include "OsPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrell;

namespace {

// Builds a window with `arguments` as its command line and shows it, with the
// error boxes' texts collected.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs.collectErrors(errors);
    ASSERT_TRUE(folder.isValid());
  }
  void TearDown() override { form.reset(); }

  void start(const QStringList& arguments) {
    std::vector<std::filesystem::path> paths;
    for (const QString& argument : arguments) paths.push_back(ToPath(argument));
    start(std::move(paths));
  }
  void start(std::vector<std::filesystem::path> arguments) {
    form = std::make_unique<TForm1>();
    form->ProgramArguments = std::move(arguments);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  QString writeDocument(const QString& relativePath, const char* firstText) {
    const QString path = folder.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], Utf8ToCp1251(firstText));
    doc.Blocks[1].Top = 400;
    WriteDocumentFile(path.toStdString(), doc.Blocks, doc.Picture);
    return path;
  }

  // A named pipe held open for writing by the test, which sends nothing
  // until it chooses to; the returned descriptor is the writing end.
  int makeSilentPipe(const QString& name, QString& path) {
    path = folder.filePath(name);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) return -1;
    // Read and write, so the open needs no reader and the pipe always has a writer.
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
  }

  // Sends a document through the pipe and closes it, so its reader sees the end.
  void sendDocument(int pipe, const char* firstText) {
    const QByteArray bytes = FileBytes(writeDocument(QStringLiteral("sent.tvl"), firstText));
    ASSERT_EQ(::write(pipe, bytes.constData(), static_cast<size_t>(bytes.size())), bytes.size());
    ::close(pipe);
  }

  // Lets the window handle events until `done` holds; the test's own timeout
  // bounds a wait that never ends.
  template <class Condition>
  static bool Eventually(Condition done) {
    return QTest::qWaitFor(done, std::numeric_limits<int>::max());
  }

  // Lets every document read the windows started run to its end, then has
  // the windows handle what the reads handed them: bytes that were going to
  // show have shown by then.
  static bool ReadsDone() {
    if (!Eventually([] { return !TBackgroundWork::running(); })) return false;
    QCoreApplication::sendPostedEvents();
    return true;
  }

  QTemporaryDir folder;
  QStringList errors;
  test_support::DialogAnswers dialogs;
  std::unique_ptr<TForm1> form;
};

TEST_F(StartupTest, CommandLineDocumentIsOpenedAfterTheWindowAppears) {
  const QString program = QCoreApplication::applicationFilePath();
  const QString spaced = writeDocument(QStringLiteral("my letters/письмо к \"другу\".tvl"), "Привет");
  const QString plain = writeDocument(QStringLiteral("plain.tvl"), "plain");

  struct Case {
    const char* what;
    QStringList arguments;
    QString firstEditor;
    int firstTop;
  };
  const Case cases[] = {
      {"no argument", {program}, QString(), 140},
      {"an empty first argument", {program, QString(), plain}, QString(), 140},
      {"a path with spaces and quotes", {program, spaced}, QStringLiteral("Привет"), 400},
      {"further arguments ignored",
       {program, plain, spaced, QStringLiteral("--flag")},
       QStringLiteral("plain"),
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start(c.arguments);
    EXPECT_TRUE(Eventually([&] { return form->FindEditor(1)->text() == c.firstEditor; }));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->FindEditor(1)->text(), c.firstEditor);
    EXPECT_EQ(form->Document.Blocks[1].Top, c.firstTop);
    EXPECT_TRUE(form->isVisible());
    errors.clear();
  }
}

TEST_F(StartupTest, UnreadableCommandLineDocumentShowsItsErrorThenTheEmptyDocument) {
  const QString pipe = folder.filePath(QStringLiteral("nobody writes"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  struct Case {
    QString path;
    QString error;
  };
  const Case cases[] = {
      {folder.filePath(QStringLiteral("missing.tvl")), QStringLiteral("File not found.")},
      {pipe, QStringLiteral("No program is writing to the pipe.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    start({QCoreApplication::applicationFilePath(), c.path});
    EXPECT_TRUE(Eventually([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{c.error});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Document.Blocks[1].Top, 140);
    EXPECT_EQ(form->Document.Blocks[1].Text.Length, 0);

    // The window works as usual afterwards.
    form->FindEditor(1)->setFocus();
    QTest::keyClicks(form->FindEditor(1), QStringLiteral("ok"));
    EXPECT_EQ(form->Document.Blocks[1].Text.view(), "ok");
    errors.clear();
  }
}

// A name that is not valid UTF-8 reaches the file as the bytes it was given:
// decoded as text it would turn into U+FFFD, whose UTF-8 names another file.
TEST_F(StartupTest, CommandLineNamesAreBytesNotText) {
  const QByteArray folderBytes = QFile::encodeName(folder.path());
  const std::string raw = (folderBytes + "/a\xff.tvl").toStdString();
  const std::string decodedTwin = (folderBytes + "/a\xef\xbf\xbd.tvl").toStdString();
  const std::string missing = (folderBytes + "/b\xff.tvl").toStdString();
  const std::string missingTwin = (folderBytes + "/b\xef\xbf\xbd.tvl").toStdString();
  const auto write = [](const std::string& path, const char* text) {
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], Utf8ToCp1251(text));
    WriteDocumentFile(std::filesystem::path(path), doc.Blocks, doc.Picture);
  };
  write(raw, "raw");
  write(decodedTwin, "twin");
  write(missingTwin, "twin");

  struct Case {
    const std::string* argument;
    QString firstEditor;
    QStringList errors;
  };
  const Case cases[] = {
      {&raw, QStringLiteral("raw"), {}},
      {&missing, QString(), {QStringLiteral("File not found.")}},
  };
  const std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.argument);
    const char* const argv[] = {program.c_str(), c.argument->c_str()};
    const std::vector<std::filesystem::path> arguments = ArgumentPaths(2, argv);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1].native(), *c.argument);
    start(arguments);
    EXPECT_TRUE(
        Eventually([&] { return form->FindEditor(1)->text() == c.firstEditor && errors == c.errors; }));
    EXPECT_EQ(form->FindEditor(1)->text(), c.firstEditor);
    EXPECT_EQ(errors, c.errors);
    errors.clear();
  }
  // QTemporaryDir cannot see it, so could not remove the folder.
  std::filesystem::remove(raw);
}

TEST_F(StartupTest, APipeThatSendsNothingYetDoesNotHoldUpTheWindow) {
  QString path;
  const int pipe = makeSilentPipe(QStringLiteral("later.tvl"), path);
  ASSERT_GE(pipe, 0);
  start({QCoreApplication::applicationFilePath(), path});
  EXPECT_TRUE(form->isVisible());

  // The window works while the document is on its way.
  form->FindEditor(2)->setFocus();
  QTest::keyClicks(form->FindEditor(2), QStringLiteral("meanwhile"));
  EXPECT_EQ(form->Document.Blocks[2].Text.view(), "meanwhile");
  EXPECT_EQ(form->FindEditor(1)->text(), QString());

  // Once the bytes come, they are the document, as an open makes it: over
  // the typing only once the user lets it go.
  dialogs.on(QStringLiteral("SaveChangesBox"),
             [](QDialog& box) { test_support::Click(box, QStringLiteral("discardButton")); });
  sendDocument(pipe, "later");
  EXPECT_TRUE(Eventually([&] { return form->FindEditor(1)->text() == QStringLiteral("later"); }));
  EXPECT_EQ(dialogs.shown(QStringLiteral("SaveChangesBox")), 1);
  EXPECT_EQ(form->Document.Blocks[1].Top, 400);
  EXPECT_EQ(form->Document.Blocks[2].Text.Length, 0);
  EXPECT_TRUE(form->Document.PictureLoaded);
  EXPECT_FALSE(form->Document.Loading);
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, TypingDoneWhileThePipeIsSilentIsKeptWhenTheSaveQuestionIsCancelled) {
  QString path;
  const int pipe = makeSilentPipe(QStringLiteral("typed.tvl"), path);
  ASSERT_GE(pipe, 0);
  start({QCoreApplication::applicationFilePath(), path});
  form->FindEditor(2)->setFocus();
  QTest::keyClicks(form->FindEditor(2), QStringLiteral("meanwhile"));

  dialogs.on(QStringLiteral("SaveChangesBox"), [](QDialog& box) { test_support::PressCancel(box); });
  sendDocument(pipe, "late");
  EXPECT_TRUE(Eventually([&] { return dialogs.shown(QStringLiteral("SaveChangesBox")) == 1; }));
  ASSERT_TRUE(ReadsDone());
  EXPECT_EQ(form->Document.Blocks[2].Text.view(), "meanwhile");
  EXPECT_EQ(form->FindEditor(1)->text(), QString());
  EXPECT_TRUE(form->History.Modified());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, ADocumentOpenedWhileThePipeIsSilentIsNotReplacedByItsLateBytes) {
  QString path;
  const int pipe = makeSilentPipe(QStringLiteral("late.tvl"), path);
  ASSERT_GE(pipe, 0);
  start({QCoreApplication::applicationFilePath(), path});

  test_support::FileDialogScript files;
  files.answerIn(dialogs);
  files.answers.push_back(writeDocument(QStringLiteral("chosen.tvl"), "chosen"));
  QTest::mouseClick(form->SpeedButton(61), Qt::LeftButton);
  ASSERT_EQ(form->FindEditor(1)->text(), QStringLiteral("chosen"));

  // The late bytes are read to their end; the window drops them.
  sendDocument(pipe, "too late");
  ASSERT_TRUE(ReadsDone());
  EXPECT_EQ(form->FindEditor(1)->text(), QStringLiteral("chosen"));
  EXPECT_EQ(form->Document.Blocks[1].Text.view(), "chosen");
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, AWindowClosedOrGoneBeforeItsPipeSendsIgnoresTheLateBytes) {
  QString closedPath, gonePath;
  const int closedPipe = makeSilentPipe(QStringLiteral("closed.tvl"), closedPath);
  const int gonePipe = makeSilentPipe(QStringLiteral("gone.tvl"), gonePath);
  ASSERT_GE(closedPipe, 0);
  ASSERT_GE(gonePipe, 0);

  start({QCoreApplication::applicationFilePath(), closedPath});
  auto closed = std::move(form);
  EXPECT_TRUE(closed->close());
  start({QCoreApplication::applicationFilePath(), gonePath});
  form.reset();

  sendDocument(closedPipe, "closed");
  sendDocument(gonePipe, "gone");
  ASSERT_TRUE(ReadsDone());
  EXPECT_EQ(closed->FindEditor(1)->text(), QString());
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(StartupTest, StartRegistersTheDocumentTypeForThisProgram) {
  const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
  ASSERT_FALSE(dataHome.isEmpty()) << "the test runs with a throwaway XDG_DATA_HOME";
  start({QCoreApplication::applicationFilePath()});
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();

  const QString text = QString::fromUtf8(
      FileBytes(QString::fromLocal8Bit(dataHome) + QStringLiteral("/applications/tovrell.desktop")));
  EXPECT_TRUE(text.contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()))
      << text.toStdString();
  EXPECT_TRUE(
      QFileInfo::exists(QString::fromLocal8Bit(dataHome) + QStringLiteral("/mime/packages/tovrell.xml")));
}

TEST_F(StartupTest, UnwritableDataFolderShowsOneErrorAndTheWindowStillWorks) {
  // A folder below a plain file cannot be made, not even by root.
  QFile plainFile(folder.filePath(QStringLiteral("not-a-folder")));
  ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
  plainFile.close();
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", (plainFile.fileName() + QStringLiteral("/share")).toLocal8Bit());
  start({QCoreApplication::applicationFilePath()});
  qputenv("XDG_DATA_HOME", saved);

  ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(errors.front().contains(QStringLiteral("not-a-folder"))) << errors.front().toStdString();
  EXPECT_TRUE(form->isVisible());
  form->FindEditor(2)->setFocus();
  QTest::keyClicks(form->FindEditor(2), QStringLiteral("still"));
  EXPECT_EQ(form->Document.Blocks[2].Text.view(), "still");
}

TEST_F(StartupTest, AHungDesktopDatabaseHelperDoesNotHoldUpTheWindow) {
  // Helpers that hang, first on PATH, and a data folder without a database,
  // so the start runs them.
  const QString helpers = folder.filePath(QStringLiteral("hung"));
  ASSERT_TRUE(QDir().mkpath(helpers));
  const QString started = folder.filePath(QStringLiteral("started"));
  for (const QString name :
       {QStringLiteral("update-mime-database"), QStringLiteral("update-desktop-database")}) {
    QFile helper(helpers + QLatin1Char('/') + name);
    ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
    helper.write("#!/bin/sh\necho $$ >> '" + QFile::encodeName(started) + "'\nexec sleep 15\n");
    helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QByteArray savedPath = qgetenv("PATH"), savedData = qgetenv("XDG_DATA_HOME");
  qputenv("PATH", QFile::encodeName(helpers) + ':' + savedPath);
  qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("share"))));
  QElapsedTimer timer;
  timer.start();
  start({QCoreApplication::applicationFilePath()});
  const qint64 elapsed = timer.elapsed();
  qputenv("PATH", savedPath);
  qputenv("XDG_DATA_HOME", savedData);

  EXPECT_LT(elapsed, 10'000) << "the window waited for a helper";
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("share/mime/packages/tovrell.xml"))));
  // The helper did run, while the window was already there.
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(started).size() > 0, 10'000);
}

}  // namespace
