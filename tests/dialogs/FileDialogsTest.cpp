/*
 * Tests the file dialogs from the bottom up: first the functions that work out extensions, filters
 * and starting folders, then dialogs answered by a script, then Qt dialogs driven through their
 * own widgets. An answer has to be registered in DialogAnswers before execute() is called, because
 * execute() returns only once the dialog has been confirmed or cancelled. What a handler sees is
 * therefore copied into locals and compared afterwards. A component keeps its last confirmed file,
 * so the order of the execute() calls within a test matters. The last tests also share the stored
 * dialog settings, which they clear before they start.
 */
#include "DialogAnswers.h"
#include "FileDialogs.h"
#include "PictureFile.h"
#include "PicturePreload.h"
#include "QStringPrinting.h"
#include "RunAsNobody.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSettings>

#include "UserSettings.h"
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace tovrell;

namespace {

using test_support::DialogAnswers;
using test_support::FileDialogScript;

// Leaves one byte in the file unless told otherwise. The ASSERT returns from this helper only: the
// failure is recorded, but the calling test goes on without its file.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The extension is added, not swapped in: "letter.txt" becomes "letter.txt.tvl". Only the end of
// the whole name counts, so neither "letter.tvl.bak" nor the folder in "dir.tvl/letter" passes as
// having it already, and a name that does keeps the case it was typed in.
TEST(SaveExtension, AppendsTvlUnlessTheNameEndsInItInAnyCase) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {
      {"letter", "letter.tvl"},
      {"letter.TVL", "letter.TVL"},
      {"letter.tvl", "letter.tvl"},
      {"Letter.TvL", "Letter.TvL"},
      {"letter.txt", "letter.txt.tvl"},
      {"letter.tvl.bak", "letter.tvl.bak.tvl"},
      {"my letters.tvl", "my letters.tvl"},
      {"dir.tvl/letter", "dir.tvl/letter.tvl"},
      {"/home/u/letter", "/home/u/letter.tvl"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithDocumentExtension(QString::fromUtf8(c.typed)), QString::fromUtf8(c.saved)) << c.typed;
}

TEST(Filters, CaptionPatternPairsBecomeQtNameFilters) {
  EXPECT_EQ(NameFiltersFromPairs(QString::fromLatin1(DocumentFilter)), QStringList{"Tovrell (*.tvl)"});
  // The list stands in parentheses because the preprocessor would otherwise take the commas
  // between its braces for further macro arguments.
  EXPECT_EQ(NameFiltersFromPairs(QString::fromLatin1(PictureFilter)),
            (QStringList{"All (*.bmp *.ico *.emf *.wmf)", "Bitmaps (*.bmp)", "Icons (*.ico)",
                         "Enhanced Metafiles (*.emf)", "Metafiles (*.wmf)"}));
}

TEST(Filters, PicturesOfEveryFormatComeFirstThenTheBitmapFiltersAsTheyWereThenEachFormat) {
  const QStringList filters = PictureNameFilters();
  const QStringList before = NameFiltersFromPairs(QString::fromLatin1(PictureFilter));
  // Five older filters make 1 + 5 + 6 = 12: the combined entry at 0, the older ones at 1 to 5, one
  // for each newer format at 6 to 11. This is an ASSERT because the lines below index and slice by
  // that layout.
  ASSERT_EQ(filters.size(), 1 + before.size() + 6);
  EXPECT_EQ(filters.mid(1, before.size()), before);
  EXPECT_EQ(filters.mid(1 + before.size()),
            (QStringList{"PNG (*.png)", "JPEG (*.jpg *.jpeg *.jpe)", "GIF (*.gif)", "WebP (*.webp)",
                         "TIFF (*.tif *.tiff)", "SVG (*.svg *.svgz)"}));
  for (const char* pattern :
       {"*.bmp", "*.ico", "*.png", "*.jpg", "*.jpeg", "*.jpe", "*.gif", "*.webp", "*.tif", "*.tiff", "*.svg"})
    EXPECT_TRUE(filters[0].contains(QLatin1String(pattern))) << pattern;
  // Nothing the program cannot load is offered among all pictures.
  EXPECT_FALSE(filters[0].contains(QLatin1String("*.emf")));
}

// request() tells what a dialog would be asked to show without opening one, so the three kinds can
// be compared as plain data.
TEST(Components, CarryTheirNamesTitlesAndFilters) {
  const QStringList document{"Tovrell (*.tvl)"};
  const QStringList pictures = PictureNameFilters();
  const struct {
    FileDialogKind kind;
    const char* name;
    const char* title;
    QStringList filters;
    bool mustExist;
    bool preview;
  } cases[] = {
      {FileDialogKind::OpenDocument, "bsSkinOpenDialog1", "Open file", document, true, false},
      {FileDialogKind::SaveDocument, "bsSkinSaveDialog1", "Save file", document, false, false},
      {FileDialogKind::OpenPicture, "bsSkinOpenPictureDialog1", "Open picture", pictures, true, true},
  };
  for (const auto& c : cases) {
    const TFileDialogComponent component(c.kind);
    const DialogRequest r = component.request();
    EXPECT_EQ(component.objectName(), c.name);
    EXPECT_EQ(r.component, c.name);
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.nameFilters, c.filters);
    // A dialog starts on its first filter; for pictures that is the combined entry, so files of
    // the various formats are listed before the user picks one.
    EXPECT_EQ(r.selectedNameFilter, c.filters.first());
    EXPECT_EQ(r.mustExist, c.mustExist) << c.name;
    EXPECT_EQ(r.preview, c.preview) << c.name;
  }
}

// The expected folder is computed the way the user's system has it, not written down: a home
// without a documents folder, as a newly made one may be, gives the home itself.
QString documentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The program's folder, unless this user may not write there.
QString programStartFolder() {
  // The answer depends on where the tests were built and who runs them, so tests compare with this
  // function rather than with a fixed path.
  const QString program = QCoreApplication::applicationDirPath();
  return QFileInfo(program).isWritable() ? program : documentsFolder();
}

TEST(StartFolder, IsTheProgramsFolderWithNoNameBeforeAnyChoice) {
  for (const FileDialogKind kind :
       {FileDialogKind::OpenDocument, FileDialogKind::SaveDocument, FileDialogKind::OpenPicture}) {
    // A fresh component for each kind: one that had already confirmed a file would report that
    // file's folder and name instead.
    const DialogRequest r = TFileDialogComponent(kind).request();
    EXPECT_EQ(r.folder, programStartFolder());
    EXPECT_TRUE(r.fileName.isEmpty());
  }
}

TEST(StartFolder, IsTheDocumentsFolderWhereTheProgramsFolderIsMissing) {
  EXPECT_EQ(InitialDialogFolder(QStringLiteral("/no/such/program/folder")), documentsFolder());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder that exists and can be written is returned as it was given, which shows that the
  // fallback above comes from the missing folder.
  EXPECT_EQ(InitialDialogFolder(dir.path()), dir.path());
}

TEST(StartFolder, IsTheDocumentsFolderWhereTheProgramsFolderCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Readable and searchable by everyone, writable by nobody but its owner:
  // an installed program's folder as an ordinary user sees it.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
  // The operation can hand back a single string, so two paths travel in it with a line break
  // between them. documentsFolder() is called in there too, since what it finds depends on the
  // user asking; its value from this process might not be the one to compare with.
  const auto folder = test_support::RunAsNobody(
      [&] { return InitialDialogFolder(dir.path()).toStdString() + "\n" + documentsFolder().toStdString(); });
  // Empty when the nobody user is unknown or the child could not take on its rights. That fails
  // the test here, before the value is read.
  ASSERT_TRUE(folder.has_value());
  const auto lines = QString::fromStdString(*folder).split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_NE(lines[0], dir.path());
  EXPECT_EQ(lines[0], lines[1]);
}

// The open and save components are separate on purpose: the last part shows that a file confirmed
// in one does not become the starting point of the other.
TEST(Remembering, OpensInTheLastConfirmedFileAndCancelKeepsIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("a.tvl"));
  TFileDialogComponent open(FileDialogKind::OpenDocument);
  TFileDialogComponent save(FileDialogKind::SaveDocument);

  DialogAnswers dialogs;
  FileDialogScript script;
  // One answer for each execute() below, in order: a path confirms, nullopt cancels. The first two
  // go to the open dialog, the third to the save dialog.
  script.answers = {dir.filePath("a.tvl"), std::nullopt, std::nullopt};
  script.answerIn(dialogs);
  ASSERT_TRUE(open.execute());
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));

  EXPECT_FALSE(open.execute());  // cancelled
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));
  // The script records the request of each dialog it answers. The count is asserted first because
  // the next lines index into it; entry 1 is the cancelled dialog, whose request splits the
  // remembered path into folder and name.
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1].folder, dir.path());
  EXPECT_EQ(script.shown[1].fileName, "a.tvl");

  // Saving after an open asks afresh, from the program's folder.
  EXPECT_FALSE(save.execute());
  ASSERT_EQ(script.shown.size(), 3u);
  EXPECT_EQ(script.shown[2].component, "bsSkinSaveDialog1");
  EXPECT_EQ(script.shown[2].folder, programStartFolder());
  EXPECT_TRUE(script.shown[2].fileName.isEmpty());
  EXPECT_TRUE(save.fileName().isEmpty());
}

TEST(SaveDialog, StaysOpenOnAnEmptyNameAndAppliesTheExtension) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TFileDialogComponent save(FileDialogKind::SaveDocument);
  // Gives the dialog its folder, against which the relative name typed later is resolved. The file
  // itself does not exist and need not.
  save.setFileName(dir.filePath("old.tvl"));

  DialogAnswers dialogs;
  FileDialogScript script;
  // All three answers go to one dialog: the empty name and the two spaces are refused and leave it
  // open, then "letter.txt" closes it and comes back as "letter.txt.tvl" in the remembered folder.
  script.answers = {QString(), QStringLiteral("  "), QStringLiteral("letter.txt")};
  script.answerIn(dialogs);
  ASSERT_TRUE(save.execute());
  EXPECT_EQ(script.refused, (QStringList{QString(), QStringLiteral("  ")}));
  EXPECT_EQ(save.fileName(), dir.filePath("letter.txt.tvl"));
}

TEST(SaveDialog, TakesAnExistingFileWithoutAQuestion) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("letter.tvl"));
  TFileDialogComponent save(FileDialogKind::SaveDocument);
  save.setFileName(dir.filePath("letter.tvl"));

  DialogAnswers dialogs;
  FileDialogScript script;
  // "letter" turns into "letter.tvl", which exists, so the overwrite case is reached through the
  // added extension and not by typing the full name.
  script.answers = {QStringLiteral("letter")};
  script.answerIn(dialogs);
  ASSERT_TRUE(save.execute());
  EXPECT_TRUE(script.refused.isEmpty());
  EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinSaveDialog1")), 1);
  EXPECT_EQ(save.fileName(), dir.filePath("letter.tvl"));
}

TEST(OpenDialog, StaysOpenUntilAnExistingFileIsNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("a.tvl"));
  QDir(dir.path()).mkdir("folder.tvl");
  TFileDialogComponent open(FileDialogKind::OpenDocument);
  open.setFileName(dir.filePath("a.tvl"));

  DialogAnswers dialogs;
  FileDialogScript script;
  // Three refusals but only two messages: "folder.tvl" is a folder and is refused silently. "a"
  // stays "a" although "a.tvl" exists, since opening, unlike saving, does not add the extension.
  script.answers = {QStringLiteral("missing.tvl"), QStringLiteral("folder.tvl"), QStringLiteral("a")};
  script.answerIn(dialogs);
  EXPECT_FALSE(open.execute());  // "a" is no file either; the script then cancels
  EXPECT_EQ(script.refused, (QStringList{"missing.tvl", "folder.tvl", "a"}));
  // A folder's name opens the folder; a missing file's name is answered with a message.
  ASSERT_EQ(script.messages.size(), 2);
  EXPECT_TRUE(script.messages[0].startsWith(QStringLiteral("missing.tvl\nFile not found.")))
      << script.messages[0].toStdString();
  EXPECT_TRUE(script.messages[1].startsWith(QStringLiteral("a\nFile not found.")))
      << script.messages[1].toStdString();
  // Refused names leave no trace: the component still holds the file it was given before the
  // dialog opened.
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));

  // An answer that walks away from the open dialog cancels it.
  dialogs.on(QStringLiteral("bsSkinOpenDialog1"),
             [](QDialog& dialog) { test_support::EnterFileName(dialog, QStringLiteral("missing")); });
  EXPECT_FALSE(open.execute());
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));
}

// Qt's own file dialog gives its name field this object name. A native platform dialog has no such
// widget, so these tests rely on Qt's.
QLineEdit* nameEdit(QDialog& dialog) { return test_support::ControlOf<QLineEdit>(dialog, "fileNameEdit"); }

// The pictures are one flat colour, so tests tell them apart by size alone. The save is checked
// with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
QString makePicture(const QDir& dir, const char* name, QSize size) {
  QImage image(size, QImage::Format_RGB888);
  image.fill(Qt::darkCyan);
  const QString path = dir.filePath(QString::fromLatin1(name));
  EXPECT_TRUE(image.save(path, "BMP"));
  return path;
}

TEST(RealDialog, SaveTypedNameGetsTheExtensionAndReplacesWithoutAQuestion) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("letters"));
  touch(dir.filePath("letters/letter.tvl"));
  TFileDialogComponent save(FileDialogKind::SaveDocument);
  save.setFileName(dir.filePath("old.tvl"));

  QString title, shownFolder, filledIn, enteredFolder;
  QStringList filters;
  DialogAnswers dialogs;
  dialogs.on(QStringLiteral("bsSkinSaveDialog1"), [&](QDialog& shown) {
    // The cast is unchecked. It holds because the component registered under this name shows a
    // QFileDialog.
    auto& dialog = static_cast<QFileDialog&>(shown);
    title = dialog.windowTitle();
    shownFolder = dialog.directory().absolutePath();
    filters = dialog.nameFilters();
    QLineEdit* edit = nameEdit(dialog);
    ASSERT_NE(edit, nullptr);
    filledIn = edit->text();
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);  // an empty name does not close it
    ASSERT_TRUE(dialog.isVisible());
    QTest::keyClicks(edit, QStringLiteral("letters"));  // a folder's name opens it
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(dialog.isVisible());
    enteredFolder = dialog.directory().absolutePath();
    // Typed without clearing the field first: entering the folder has to have emptied it, or the
    // name would read "lettersletter" and the path checked at the end would not match.
    QTest::keyClicks(edit, QStringLiteral("letter"));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  ASSERT_TRUE(save.execute());
  EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinSaveDialog1")), 1);
  EXPECT_EQ(title, "Save file");
  EXPECT_EQ(shownFolder, dir.path());
  EXPECT_EQ(filledIn, "old.tvl");
  EXPECT_EQ(filters, QStringList{"Tovrell (*.tvl)"});
  EXPECT_EQ(enteredFolder, dir.filePath("letters"));
  // Three rules meet in this path: the name is taken relative to the folder entered in the dialog,
  // not the one it opened in; the extension is added; and the file already there is accepted, with
  // the dialog shown once.
  EXPECT_EQ(save.fileName(), dir.filePath("letters/letter.tvl"));
}

TEST(RealDialog, OpenConfirmsAnExistingFileAndCancelKeepsTheEarlierOne) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("a.tvl"));
  TFileDialogComponent open(FileDialogKind::OpenDocument);
  open.setFileName(dir.filePath("old.tvl"));

  DialogAnswers dialogs;
  dialogs.on(QStringLiteral("bsSkinOpenDialog1"), [](QDialog& dialog) {
    QLineEdit* edit = nameEdit(dialog);
    ASSERT_NE(edit, nullptr);
    // A bare name, resolved against the folder of "old.tvl", which is all that missing file is
    // needed for.
    edit->setText(QStringLiteral("a.tvl"));
    dialog.accept();
  });
  ASSERT_TRUE(open.execute());
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));

  // Registering under the same name again replaces the first handler for the next dialog. The
  // count of dialogs shown carries on, hence the 2 below.
  dialogs.on(QStringLiteral("bsSkinOpenDialog1"),
             [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
  EXPECT_FALSE(open.execute());
  EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinOpenDialog1")), 2);
  EXPECT_EQ(open.fileName(), dir.filePath("a.tvl"));
}

// The defaults are what a dialog without a preview would leave behind. "scaled" starts as true so
// that a missing label fails the test expecting false; an empty "pixmap" proves something only
// together with "shown", because a default QSize counts as empty too.
struct PreviewSeen {
  bool shown = false;
  QSize pixmap;
  QSize label;
  QSize viewport;
  bool scaled = true;
  QStringList filters;
  QString selectedFilter;
};

// Waits for the preview of `path`, decoded in the background, then looks at it.
PreviewSeen lookAtPreview(QDialog& shown, const QString& path) {
  // Waiting with qWaitFor keeps the event loop running, which the background result needs to reach
  // the label. The label's "previewPath" property tells which file the preview belongs to, so an
  // earlier file's preview is not mistaken for this one. Without a label nothing is waited for and
  // the defaults stand.
  auto& dialog = static_cast<QFileDialog&>(shown);
  if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("picturePreview")))
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return label->property("previewPath").toString() == QFileInfo(path).absoluteFilePath(); },
        10000))
        << "no preview came for " << path.toStdString();
  PreviewSeen seen;
  seen.shown = dialog.isVisible();
  seen.filters = dialog.nameFilters();
  seen.selectedFilter = dialog.selectedNameFilter();
  // The label is as large as the picture and sits inside the scroll area; the area's viewport,
  // read below, is the part that can be seen. Comparing the two shows whether a picture is
  // clipped.
  if (auto* label = dialog.findChild<QLabel*>(QStringLiteral("picturePreview"))) {
    seen.pixmap = label->pixmap().size();
    seen.label = label->size();
    seen.scaled = label->hasScaledContents();
  }
  if (auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("picturePreviewArea")))
    seen.viewport = area->viewport()->size();
  return seen;
}

TEST(RealDialog, PicturePreviewShowsTheRememberedPictureAtItsOwnSize) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString small = makePicture(QDir(dir.path()), "small.bmp", {40, 30});
  const QString large = makePicture(QDir(dir.path()), "large.bmp", {500, 400});
  TFileDialogComponent picture(FileDialogKind::OpenPicture);

  for (const QString& path : {small, large}) {
    picture.setFileName(path);
    PreviewSeen seen;
    DialogAnswers dialogs;
    dialogs.on(QStringLiteral("bsSkinOpenPictureDialog1"), [&](QDialog& dialog) {
      seen = lookAtPreview(dialog, path);
      // The remembered name is already filled in, so Return alone confirms it and execute() gives
      // back the same path.
      QTest::keyClick(nameEdit(dialog), Qt::Key_Return);
    });
    ASSERT_TRUE(picture.execute()) << path.toStdString();
    EXPECT_EQ(picture.fileName(), path);
    // Read from the file again, so the expected size does not come from the preview code under
    // test.
    const QSize natural = QImage(path).size();
    EXPECT_EQ(seen.pixmap, natural);
    EXPECT_EQ(seen.label, natural);
    EXPECT_FALSE(seen.scaled);
    if (path == large) {  // larger than the preview: clipped and scrollable, not shrunk
      EXPECT_LT(seen.viewport.width(), natural.width());
      EXPECT_LT(seen.viewport.height(), natural.height());
    }
    EXPECT_EQ(seen.filters, PictureNameFilters());
    EXPECT_EQ(seen.selectedFilter, seen.filters.value(0));
  }
}

// Proportions are kept: the 2048 by 1024 picture is halved both ways to 1024 by 512. The test
// above shows a 500 by 400 one at full size although it exceeds the viewport, so the limit for
// scaling is not the visible area.
TEST(RealDialog, PicturePreviewShowsEveryFormatScaledDownToFit) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString wide = dir.filePath(QStringLiteral("wide.png"));
  QImage image(2048, 1024, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(wide, "PNG"));
  const struct {
    QString path;
    QSize shown;
  } cases[] = {
      {QStringLiteral(TOVRELL_FIXTURES "/pictures/png_rgb.png"), {3, 2}},
      {QStringLiteral(TOVRELL_FIXTURES "/pictures/jpeg_rotated.jpg"), {16, 32}},
      {QStringLiteral(TOVRELL_FIXTURES "/pictures/svg_viewbox.svg"), {1024, 512}},
      {wide, {1024, 512}},
  };
  TFileDialogComponent picture(FileDialogKind::OpenPicture);
  for (const auto& c : cases) {
    picture.setFileName(c.path);
    PreviewSeen seen;
    DialogAnswers dialogs;
    dialogs.on(QStringLiteral("bsSkinOpenPictureDialog1"), [&](QDialog& dialog) {
      seen = lookAtPreview(dialog, c.path);
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(picture.execute());
    EXPECT_EQ(seen.pixmap, c.shown) << c.path.toStdString();
  }
}

TEST(PicturePreload, HandsOverTheWholePictureOnceAndOnlyWhileTheFileIsUnchanged) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("photo.png"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRELL_FIXTURES "/pictures/png_rgb.png"), path));
  TPicturePreload preload;
  const auto highlightAndWait = [&] {
    // The spy is made before the request, so a quick decode cannot signal unnoticed, and made anew
    // on each call, so entry 0 belongs to this request.
    QSignalSpy previews(&preload, &TPicturePreload::previewReady);
    // The size bounds the preview only. take() hands over the picture as loaded from the file,
    // which the pixel comparison below checks.
    preload.highlight(path, QSize(100, 100));
    ASSERT_TRUE(previews.wait(10000));
    EXPECT_EQ(previews.at(0).at(0).toString(), path);
  };
  highlightAndWait();
  const std::optional<TPicture> decoded = preload.take(path);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->Pixels, LoadPictureFile(path).Pixels);
  EXPECT_FALSE(preload.take(path).has_value()) << "handed over twice";

  // The first take() emptied the preload, so it is filled again. Otherwise the empty result at the
  // end would prove nothing about the changed file.
  highlightAndWait();
  // Rewritten after it was decoded: what was decoded is not that file any more.
  QFile file(path);
  // ReadWrite does not truncate, so the contents stay the same and only the modification time
  // moves, an hour back. The preload thus has to notice a different time, not just a later one.
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
  file.close();
  EXPECT_FALSE(preload.take(path).has_value());
}

TEST(RealDialog, PicturePreviewFollowsTheSelection) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The two sizes differ, so the size of the label's pixmap is enough to tell which picture is
  // being previewed.
  const QString first = makePicture(QDir(dir.path()), "first.bmp", {40, 30});
  const QString second = makePicture(QDir(dir.path()), "second.bmp", {24, 60});
  TFileDialogComponent picture(FileDialogKind::OpenPicture);
  picture.setFileName(first);

  QSize followed;
  DialogAnswers dialogs;
  dialogs.on(QStringLiteral("bsSkinOpenPictureDialog1"), [&](QDialog& dialog) {
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("picturePreview"));
    ASSERT_NE(label, nullptr);
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    // Looking up a row by path needs the file system model itself; with another model in between,
    // the cast gives null and the test stops here.
    auto* files = qobject_cast<QFileSystemModel*>(list->model());
    ASSERT_NE(files, nullptr);
    // The list fills in the background; click the file once it is listed.
    (void)QTest::qWaitFor(
        [&] {
          // Until the folder has been read and laid out, the index may be invalid or its rectangle
          // empty, and a click would miss. The condition is polled, so the click is repeated until
          // the preview has the second picture's size or five seconds pass.
          const QModelIndex index = files->index(second);
          const QRect rect = list->visualRect(index);
          if (index.isValid() && !rect.isEmpty())
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
          return label->pixmap().size() == QSize(24, 60);
        },
        5000);
    // The result of the wait is dropped because this size carries it: after a timeout it is not 24
    // by 60 and the check after the dialog fails. Rejecting then shows that merely selecting a
    // file does not replace the remembered one.
    followed = label->pixmap().size();
    dialog.reject();
  });
  EXPECT_FALSE(picture.execute());
  EXPECT_EQ(followed, QSize(24, 60));
  EXPECT_EQ(picture.fileName(), first);
}

TEST(RealDialog, PictureDialogOpensWithARememberedFileItCannotRead) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Three ways to have no preview: contents that are no bitmap, a file that was never created, and
  // a format the program does not load. The dialog has to open for each and keep the name.
  const QStringList unreadable{dir.filePath("broken.bmp"), dir.filePath("gone.bmp"),
                               QStringLiteral(TOVRELL_FIXTURES "/bitmaps/enhanced.emf")};
  touch(unreadable[0], "BM not really a bitmap");
  TFileDialogComponent picture(FileDialogKind::OpenPicture);

  for (const QString& path : unreadable) {
    picture.setFileName(path);
    PreviewSeen seen;
    DialogAnswers dialogs;
    dialogs.on(QStringLiteral("bsSkinOpenPictureDialog1"), [&](QDialog& dialog) {
      seen = lookAtPreview(dialog, path);
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(picture.execute());
    EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinOpenPictureDialog1")), 1) << path.toStdString();
    EXPECT_TRUE(seen.shown);
    // The wait in lookAtPreview() ends for these files too, since "previewPath" is set even when
    // there is no picture; the pixmap is then looked at after the attempt, not before it.
    EXPECT_TRUE(seen.pixmap.isEmpty());
    EXPECT_EQ(picture.fileName(), QFileInfo(path).absoluteFilePath());
  }
}

}  // namespace

namespace {

// A picture dialog opened in `folder`, handed to `look` while it shows, then cancelled.
void ShowPictureDialog(const QString& folder, const std::function<void(QFileDialog&)>& look) {
  TFileDialogComponent picture(FileDialogKind::OpenPicture);
  // Serves to set the folder and the name filled in. The file need not exist: one of the tests
  // using this helper never creates it.
  picture.setFileName(QDir(folder).filePath("letter-head.bmp"));
  DialogAnswers dialogs;
  dialogs.on(QStringLiteral("bsSkinOpenPictureDialog1"), [&](QDialog& dialog) {
    look(static_cast<QFileDialog&>(dialog));
    // Sent after "look" has returned, even when an ASSERT inside it ended it early, so a failed
    // check does not leave the dialog waiting.
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  EXPECT_FALSE(picture.execute());
}

}  // namespace

TEST(RoomyDialogs, PictureDialogShowsEveryColumnWholeBesideThePreview) {
  // Drops sizes and column widths stored by dialogs of earlier tests, so this one opens as it does
  // for a new user.
  UserSettings().remove(QStringLiteral("FileDialogs"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  touch(dir.filePath("letter-head.bmp"));
  ASSERT_TRUE(QDir(dir.path()).mkdir("pictures"));
  // The checks run inside the handler. If it were never called they would all be skipped without a
  // failure, which the check of this flag at the end prevents.
  bool looked = false;
  ShowPictureDialog(dir.path(), [&](QFileDialog& dialog) {
    looked = true;
    // A dialog of fixed width has equal minimum and maximum widths.
    EXPECT_LT(dialog.minimumWidth(), dialog.maximumWidth()) << "resizable";
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    QHeaderView* header = list->header();
    // No column runs past the list's right edge, and none is narrower than
    // its title or the longest entries it holds.
    EXPECT_LE(header->length(), list->viewport()->width());
    const QFontMetrics metrics(list->font());
    // A file system model holds the whole tree, so rows are counted under the list's root, the
    // folder being shown, and not under the model's top.
    const QModelIndex root = list->rootIndex();
    for (int column = 0; column < header->count(); ++column) {
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
      for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QString text = list->model()->index(row, column, root).data().toString();
        // Strictly wider than the bare text, as a cell also needs room for its margins.
        EXPECT_GT(header->sectionSize(column), metrics.horizontalAdvance(text))
            << column << " " << text.toStdString();
      }
    }
    auto* preview = dialog.findChild<QScrollArea*>(QStringLiteral("picturePreviewArea"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_GE(preview->width(), preview->minimumWidth());
  });
  EXPECT_TRUE(looked);
}

TEST(RoomyDialogs, RememberTheSizeTheyWereClosedAt) {
  UserSettings().remove(QStringLiteral("FileDialogs"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  QSize first;
  int nameColumn = 0;
  ShowPictureDialog(dir.path(), [&](QFileDialog& dialog) {
    first = dialog.size();
    // The size and the column are changed relative to what the dialog opened with, by 90 by 70 and
    // by 40, so values merely falling back to the defaults cannot pass for remembered ones.
    dialog.resize(first + QSize(90, 70));
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    nameColumn = list->header()->sectionSize(0) + 40;
    list->header()->resizeSection(0, nameColumn);
    // Wandered off to another folder before it was closed.
    dialog.setDirectory(elsewhere.path());
  });
  QSize second;
  ShowPictureDialog(dir.path(), [&](QFileDialog& dialog) {
    second = dialog.size();
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->header()->sectionSize(0), nameColumn);
    // Size and columns are remembered, but not the folder last wandered to: the dialog opens where
    // its file name points, although it was closed in another folder.
    EXPECT_EQ(dialog.directory().absolutePath(), QDir(dir.path()).absolutePath());
  });
  EXPECT_EQ(second, first + QSize(90, 70));
  // Each dialog keeps its own: the open dialog still opens at its first size.
  TFileDialogComponent open(FileDialogKind::OpenDocument);
  DialogAnswers dialogs;
  QSize openSize;
  dialogs.on(QStringLiteral("bsSkinOpenDialog1"), [&](QDialog& dialog) {
    openSize = dialog.size();
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  // The result is of no interest, as Escape cancels; the dialog is opened only to have its size
  // read.
  open.execute();
  EXPECT_NE(openSize, second);
}
