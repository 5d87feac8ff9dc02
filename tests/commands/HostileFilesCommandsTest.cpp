// The window's reading and writing of documents on files that are not plain
// files, past the file dialogs (which offer none of them), as a name on the
// command line is read. Each gives its error at once (the test's timeout
// bounds a hang) and leaves the document as it was. The picture loader's
// share is in the bitmap tests.

#include "CommandsFixture.h"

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
