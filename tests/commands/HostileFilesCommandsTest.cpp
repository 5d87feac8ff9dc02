// The window's reading and writing of documents on files that are not plain
// files, past the file dialogs (which offer none of them), as a name on the
// command line is read. Each gives its error at once (the test's timeout
// bounds a hang) and leaves the document as it was. The picture loader's
// share is in the bitmap tests.

#include "CommandsFixture.h"

#include "OsPath.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

TEST_F(CommandsTest, PipesDevicesAndFoldersGiveTheirErrorAndChangeNothing) {
  const QString fifo = scratch(QStringLiteral("nobody-at-the-other-end"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  open(Fixture(QStringLiteral("documents/letter.tvl")));
  const TBlocks blocks = form->Document.Blocks;
  const TPicture picture = form->Document.Picture;

  enum Command { Open, Save };
  const struct {
    Command command;
    QString path;
    QString error;
  } cases[] = {
      {Open, fifo, QStringLiteral("No program is writing to the pipe.")},
      {Open, QStringLiteral("/dev/zero"), QStringLiteral("Unexpected data after picture.")},
      {Open, QStringLiteral("/dev/null"), QStringLiteral("Read beyond end of file.")},
      {Open, dir.path(), QStringLiteral("File access denied.")},
      {Save, fifo, QStringLiteral("No program is reading from the pipe.")},
      {Save, QStringLiteral("/dev/full"), QStringLiteral("Disk full.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    if (c.command == Open)
      form->Guarded([&] { form->OpenSave(c.path); });
    else
      form->Guarded([&] { form->WriteDocument(c.path); });
    EXPECT_EQ(takeErrors(), QStringList{c.error});
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
    EXPECT_TRUE(SamePicture(form->Document.Picture, picture));
  }
  struct stat st {};
  EXPECT_TRUE(lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace

namespace {

// Qt's file dialogs cannot reach a name that is not valid UTF-8: Qt leaves
// such entries out of every folder listing, and the nearest a user can enter
// is its decoded form, with U+FFFD where the bad bytes were. That form must
// stay a different name: it never opens, replaces or loads the undecodable
// file, whose bytes stay as they were.
TEST_F(CommandsTest, NamesThatAreNotUtf8AreNeverMistakenForTheirDecodedForm) {
  const QByteArray rawName = QFile::encodeName(dir.path()) + "/x\xff.tvl";
  const std::string rawBytes = "not a document, and must stay so";
  std::ofstream(rawName.toStdString(), std::ios::binary) << rawBytes;
  const QString decoded = QFile::decodeName(rawName);
  ASSERT_TRUE(decoded.contains(QChar(0xFFFD)));

  open(Fixture(QStringLiteral("documents/letter.tvl")));
  const TBlocks blocks = form->Document.Blocks;

  // The name is pasted (Qt Test types only ASCII) and Enter pressed; a
  // dialog that stays open is cancelled.
  QStringList closedOn;
  for (const char* name : {"bsSkinOpenDialog1", "bsSkinSaveDialog1", "bsSkinOpenPictureDialog1"})
    dialogs.on(QString::fromLatin1(name), [&](QDialog& dialog) {
      auto* edit = test_support::ControlOf<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
      if (!edit) return;
      edit->setText(decoded);
      QTest::keyClick(edit, Qt::Key_Return);
      if (dialog.isVisible())
        QTest::keyClick(&dialog, Qt::Key_Escape);
      else
        closedOn.append(dialog.objectName());
    });
  for (const int button : {61, 63}) {
    SCOPED_TRACE(button);
    click(button);
    ASSERT_EQ(files.messages.size(), 1);
    EXPECT_TRUE(files.messages.front().contains(QStringLiteral("File not found")))
        << files.messages.front().toStdString();
    files.messages.clear();
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
  }
  EXPECT_EQ(closedOn, QStringList{});

  click(62);
  EXPECT_EQ(closedOn, QStringList{QStringLiteral("bsSkinSaveDialog1")});
  EXPECT_EQ(QFile::encodeName(decoded), QFile::encodeName(dir.path()) + "/x\xef\xbf\xbd.tvl");
  EXPECT_TRUE(SameBlocks(ReadDocumentFile(ToPath(decoded)).Blocks, blocks));
  std::ifstream raw(rawName.toStdString(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}), rawBytes);
  // QTemporaryDir cannot see it either, so could not remove the folder.
  std::filesystem::remove(rawName.toStdString());
}

}  // namespace
