// The window's other ways to a document and a picture: the window menu's
// recent documents (and the desktop's recently-used list they also go to),
// files dropped on the window, and the clipboard both ways.

#include "CommandsFixture.h"

#include "Cp1251Text.h"
#include "MailMergeDialog.h"
#include "OsPath.h"
#include "PdfTools.h"
#include "PictureFile.h"
#include "RecentDocuments.h"
#include "UserSettings.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>
#include <QWindow>
#include <QXmlStreamReader>

#include <QScopeGuard>

#include <algorithm>
#include <functional>

namespace {

// Fixture is called while globals are initialised, so it has to work before any test object
// exists.
const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));
const QString Question = QStringLiteral("SaveChangesBox");
// The Russian text says that there is no picture on the clipboard.
const QString NoPicture = QStringLiteral("В буфере обмена нет рисунка.");

// The paths the window menu's recent documents open, in the menu's order.
QStringList RecentEntries(TForm1& form) {
  QStringList paths;
  // Reads the path kept in the action's data, not its visible label, so the tests do not depend on
  // how an entry is worded.
  for (QAction* entry : form.RecentMenu->actions()) paths << entry->data().toString();
  return paths;
}

// The XBEL file as elements with their namespaces and sorted attributes, in
// document order; whitespace between elements and prefixes are left out, as
// they mean nothing to a reader of the list.
QStringList XmlOutline(const QByteArray& xml, QString* error = nullptr) {
  // A start tag becomes "<{namespace}name attributes" and an end tag "</{namespace}name", with {}
  // for no namespace. The searches below rely on this exact form, including the space after the
  // name that stands there even without attributes.
  QStringList outline;
  QXmlStreamReader in(xml);
  // atEnd() is also true after a parse error, so broken input ends the loop and leaves the outline
  // of what was read up to there.
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement()) {
      QStringList attributes;
      for (const QXmlStreamAttribute& a : in.attributes())
        attributes << QStringLiteral("{%1}%2=%3").arg(a.namespaceUri(), a.name(), a.value());
      // XML gives the order of attributes no meaning, so sorting lets two lists that differ only
      // in that compare equal.
      attributes.sort();
      // All the values go into one arg call, which replaces the markers in a single pass. With
      // chained calls the %20 of an encoded address would itself be taken for a marker.
      outline << QStringLiteral("<{%1}%2 %3").arg(in.namespaceUri(), in.name(), attributes.join(' '));
    } else if (in.isEndElement()) {
      outline << QStringLiteral("</{%1}%2").arg(in.namespaceUri(), in.name());
    } else if (in.isCharacters() && !in.isWhitespace()) {
      outline << in.text().toString();
    }
  }
  // A document cut off before its root closes counts as an error too, so an empty text means the
  // whole input was well formed.
  if (error) *error = in.hasError() ? in.errorString() : QString();
  return outline;
}

// The part of an outline from the bookmark of `href` to its end.
QStringList BookmarkOutline(const QStringList& outline, const QString& href) {
  // The space after the name keeps longer element names from matching, and {} keeps out elements
  // of the bookmark namespace. Unprefixed attributes have no namespace either, hence {}href.
  const auto start = std::find_if(outline.begin(), outline.end(), [&](const QString& line) {
    return line.startsWith(QLatin1String("<{}bookmark ")) && line.contains(QStringLiteral("{}href=") + href);
  });
  if (start == outline.end()) return {};
  const auto end = std::find(start, outline.end(), QStringLiteral("</{}bookmark"));
  // The closing tag is part of the result; without one the part runs to the end of the outline. An
  // address that is not listed gives an empty list.
  return QStringList(start, end == outline.end() ? end : end + 1);
}

const QString BookmarkNs = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNs = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");

// What the list says of one program's use of one document.
struct Use {
  // Set only when the program itself is listed under the document. The type and the two times can
  // be filled in without it, when just other programs used the document.
  bool found = false;
  QString mimeType;
  QString exec;
  // The program's own count of uses, while the two times below come from the bookmark that all
  // programs share.
  int count = 0;
  QString added;
  QString modified;
};

// Makes one pass over the XML and remembers in `inside` whether the current bookmark is the wanted
// one. The type and the program are taken only while that holds, so the same program's entry under
// another document is not mistaken for this one.
Use UseOf(const QByteArray& xml, const QString& href, const QString& application) {
  Use use;
  QXmlStreamReader in(xml);
  bool inside = false;
  while (!in.atEnd()) {
    in.readNext();
    if (in.isStartElement() && in.name() == QLatin1String("bookmark")) {
      // Decided afresh at each bookmark, so a match does not carry over to the next one.
      inside = in.attributes().value(QLatin1String("href")) == href;
      if (inside) {
        use.added = in.attributes().value(QLatin1String("added")).toString();
        use.modified = in.attributes().value(QLatin1String("modified")).toString();
      }
    } else if (inside && in.isStartElement() && in.namespaceUri() == MimeNs &&
               in.name() == QLatin1String("mime-type")) {
      use.mimeType = in.attributes().value(QLatin1String("type")).toString();
    } else if (inside && in.isStartElement() && in.namespaceUri() == BookmarkNs &&
               in.name() == QLatin1String("application") &&
               in.attributes().value(QLatin1String("name")) == application) {
      use.found = true;
      use.exec = in.attributes().value(QLatin1String("exec")).toString();
      use.count = in.attributes().value(QLatin1String("count")).toInt();
    } else if (in.isEndElement() && in.name() == QLatin1String("bookmark")) {
      inside = false;
    }
  }
  return use;
}

TRecentUse OurUse(const QDateTime& when) {
  // The members are filled by position: type, program name, command, time. The %u stays as it is,
  // since no arg is applied to this text.
  return {QStringLiteral("application/x-tovrell-document"), QStringLiteral("Tovrell"),
          QStringLiteral("'tovrell %u'"), when};
}

// Another program's list: one file of its own, with metadata of every kind,
// and a document of ours it opened too.
QByteArray OtherProgramsList(const QString& ourHref) {
  // arg replaces the lowest marker, which is %1, and leaves the %20 in the other address alone. A
  // second arg call would replace those, so the text can take only this one. Nothing may stand
  // before the XML declaration either, which is why the raw string starts right with it.
  return QStringLiteral(
             R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
  <bookmark href="file:///home/someone/notes%20and%20more.txt" added="2024-01-02T03:04:05.000001Z" modified="2024-01-02T03:04:05.000001Z" visited="2024-01-02T03:04:05.000001Z">
    <title>Notes</title>
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="text/plain"/>
        <bookmark:groups><bookmark:group>Editors</bookmark:group></bookmark:groups>
        <bookmark:applications>
          <bookmark:application name="Text Editor" exec="&apos;gnome-text-editor %u&apos;" modified="2024-01-02T03:04:05.000001Z" count="4"/>
        </bookmark:applications>
        <bookmark:private/>
      </metadata>
    </info>
  </bookmark>
  <bookmark href="%1" added="2023-05-06T07:08:09Z" modified="2023-05-06T07:08:09Z" visited="2023-05-06T07:08:09Z">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/x-tovrell-document"/>
        <bookmark:applications>
          <bookmark:application name="Files" exec="&apos;nautilus %u&apos;" modified="2023-05-06T07:08:09Z" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>
</xbel>
)")
      .arg(ourHref)
      .toUtf8();
}

// Adds to the command fixture what these tests share: files in the scratch folder, drags sent to
// the window, waits for work that finishes after the event that started it, and pasting over the
// preview.
class RecentDropClipboardTest : public CommandsTest {
 protected:
  void SetUp() override {
    // Each test starts with no recent documents: the window reads them when it is made.
    UserSettings().remove(QStringLiteral("recentDocuments"));
    // Also clears a list that an earlier test left broken. That there may be no file to remove
    // does not matter.
    QFile::remove(QFile::decodeName(RecentlyUsedFile().c_str()));
    CommandsTest::SetUp();
    // The clipboard belongs to the whole process, so a picture copied by one test would otherwise
    // be there for the next.
    QGuiApplication::clipboard()->clear();
  }

  // A copy of the letter under `name` in the scratch folder.
  QString letterCopy(const QString& name) {
    const QString path = scratch(name);
    // QFile::copy does not overwrite, so an older copy of that name has to go first.
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(Letter, path));
    return path;
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(scratch(name));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The name is copied out before the file object is destroyed; its destruction closes the file,
    // so the bytes are on disk when the caller uses the path.
    return file.fileName();
  }

  // Drags `urls` over the middle of `over` and drops them there, through the
  // window as the desktop delivers a drag. False when the window refused
  // the drag.
  bool drop(const QList<QUrl>& urls, QWidget* over) {
    // Lives on the stack, which is enough because sendEvent delivers at once. Work that the window
    // puts off until later cannot go on using this object.
    QMimeData data;
    data.setUrls(urls);
    QWindow* window = form->windowHandle();
    // The events go to the top-level window, so the point has to be in its coordinates and not in
    // those of the widget under it.
    const QPointF at = over->mapTo(form.get(), over->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    // A refused drag ends with a leave event, as a real one would, and no drop is sent.
    if (!enter.isAccepted()) {
      QDragLeaveEvent leave;
      QCoreApplication::sendEvent(window, &leave);
      return false;
    }
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &dropped);
    return dropped.isAccepted();
  }
  // Without a widget the file is dropped on the preview.
  bool drop(const QString& path, QWidget* over = nullptr) {
    return drop({QUrl::fromLocalFile(path)}, over ? over : form->PaintBox1);
  }

  // Waits until the document at `path` is the one shown.
  bool waitForDocument(const QString& path) {
    // The document opens only after the drop event has returned, so the event loop has to run. The
    // wait ends at once if `path` is already shown, so callers need a path that is not the current
    // one.
    return QTest::qWaitFor([&] { return form->DocumentPath == ToPath(path); }, 10000);
  }

  // The error texts shown once `count` were.
  QStringList waitForErrors(int count = 1) {
    // On a timeout the test is marked as failed and whatever texts there are get returned, so the
    // caller's comparison shows them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return errors.size() >= count; }, 10000));
    return takeErrors();
  }

  // Ctrl+V with the preview clicked, as a user pastes over it.
  void pasteOverPreview() {
    // Without an active window there is no focus widget, and the check after the click could not
    // hold. An ASSERT that fails here ends this helper, not the test that called it.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::mouseClick(form->PaintBox1, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), form->PaintBox1);
    QTest::keyClick(form->PaintBox1, Qt::Key_V, Qt::ControlModifier);
  }

  // Types through the editor and does not set the block directly, so that the history records a
  // change and the window has something to ask about.
  void modifyBlock1() {
    form->FindEditor(1)->setFocus(Qt::OtherFocusReason);
    TypeText(form->FindEditor(1), QStringLiteral("typed"));
    ASSERT_TRUE(form->History.Modified());
  }

  // A picture of four distinct colours, for every pixel to be told apart.
  static QImage FourColours() {
    // A new QImage has undefined pixels, so all four are set.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 255, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(0x12, 0x34, 0x56));
    return image;
  }

  // QImage compares unequal when the formats differ, even with the same colours, so both sides are
  // brought to RGB32.
  static QImage Pixels(const TPicture& picture) {
    return PictureAsImage(picture).convertToFormat(QImage::Format_RGB32);
  }
};

// --- Recent documents ---------------------------------------------------

TEST_F(RecentDropClipboardTest, RecentDocumentsAreTheLastEightOpenedOrSavedMostRecentFirstInAnyWindow) {
  // After nine files the list holds letter9 to letter2. Opening letter5, opened[4], again moves it
  // to the top and keeps eight; saving adds one more and pushes out letter2, opened[1].
  QStringList opened;
  for (int i = 1; i <= 9; ++i) {
    opened << letterCopy(QStringLiteral("letter%1.tvl").arg(i));
    form->OpenSave(opened.back());
  }
  // Opened again: it moves to the top rather than being listed twice.
  form->OpenSave(opened[4]);
  const QString saved = scratch(QStringLiteral("saved.tvl"));
  save(saved);
  EXPECT_EQ(RecentEntries(*form), (QStringList{saved, opened[4], opened[8], opened[7], opened[6], opened[5],
                                               opened[3], opened[2]}));

  // A second window reads what the first stored, leaving out a document
  // that is gone since.
  ASSERT_TRUE(QFile::remove(opened[8]));
  // Made after the file was removed, since a window reads the list when it is made.
  TForm1 second;
  EXPECT_EQ(RecentEntries(second),
            (QStringList{saved, opened[4], opened[7], opened[6], opened[5], opened[3], opened[2]}));
  EXPECT_TRUE(second.findChild<QAction*>(QStringLiteral("RecentDocumentsAction"))->isEnabled());

  // The first window sees it too the next time its menu opens.
  QMenu* menu = form->bsBusinessSkinForm1->windowMenu();
  form->bsBusinessSkinForm1->showWindowMenu();
  // The menu may appear only after the call has returned, so its visibility is awaited before the
  // entries are read.
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
  menu->hide();
  // Eight entries less the removed file. Opening the menu is what brings this window's entries up
  // to date.
  EXPECT_EQ(RecentEntries(*form).size(), 7);
  EXPECT_FALSE(RecentEntries(*form).contains(opened[8]));
}

TEST_F(RecentDropClipboardTest, ARecentDocumentOpensAsTheOpenCommandOpensOneAskingFirstOverAModifiedOne) {
  const QString first = letterCopy(QStringLiteral("first.tvl"));
  const QString other = scratch(QStringLiteral("other.tvl"));
  form->OpenSave(first);
  // Gives the second file a text of its own, by which the editor shows later which document is
  // open.
  SetText(block(2), "other");
  form->WriteDocument(other);
  form->OpenSave(first);
  ASSERT_EQ(RecentEntries(*form), (QStringList{first, other}));

  // Triggers the entry with that path, or fails the test if there is none. It returns straight
  // after the trigger because opening a document changes the order of the menu, so the loop must
  // not go on over the old entries.
  const auto choose = [&](const QString& path) {
    for (QAction* entry : form->RecentMenu->actions())
      if (entry->data().toString() == path) return entry->trigger();
    ADD_FAILURE() << "no entry for " << path.toStdString();
  };
  modifyBlock1();
  dialogs.on(Question, [](QDialog& box) { test_support::Click(box, QStringLiteral("cancelButton")); });
  choose(other);
  // The count goes on through the test: 1 after the cancelled choice, 2 after the one that
  // discards the changes.
  EXPECT_EQ(dialogs.shown(Question), 1);
  EXPECT_EQ(form->DocumentPath, ToPath(first));
  EXPECT_TRUE(form->History.Modified());

  discardChanges();
  choose(other);
  EXPECT_EQ(dialogs.shown(Question), 2);
  EXPECT_EQ(form->DocumentPath, ToPath(other));
  EXPECT_EQ(form->FindEditor(2)->text(), QStringLiteral("other"));
  EXPECT_FALSE(form->History.Modified());
  EXPECT_EQ(RecentEntries(*form), (QStringList{other, first}));
}

TEST_F(RecentDropClipboardTest, WithNothingOpenedYetTheRecentDocumentsEntryIsOff) {
  EXPECT_TRUE(RecentEntries(*form).isEmpty());
  EXPECT_FALSE(form->findChild<QAction*>(QStringLiteral("RecentDocumentsAction"))->isEnabled());
}

TEST_F(RecentDropClipboardTest, OpeningAndSavingPutTheDocumentOnTheDesktopsListInTheUsersDataFolder) {
  // The data folder the desktop names is the one written, not the default.
  const QByteArray home = qgetenv("XDG_DATA_HOME");
  const QString data = scratch(QStringLiteral("data home"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(data));
  // The guard puts the variable back even when an ASSERT leaves the test early, so later tests do
  // not write to this folder.
  const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", home); });

  // Cyrillic letters, a space and an ampersand each need care: the first two are percent-encoded
  // in the address, while the ampersand stays and has to be escaped in the XML.
  const QString path = letterCopy(QStringLiteral("для письма & co.tvl"));
  form->OpenSave(path);
  form->WriteDocument(path);
  const QString href = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  const QByteArray list = FileBytes(data + QStringLiteral("/recently-used.xbel"));
  const Use use = UseOf(list, href, QStringLiteral("Tovrell"));
  ASSERT_TRUE(use.found) << list.toStdString();
  EXPECT_EQ(use.mimeType, QStringLiteral("application/x-tovrell-document"));
  EXPECT_EQ(use.exec, QStringLiteral("'tovrell %u'"));
  // One opening and one saving of the same document are two uses in a single entry.
  EXPECT_EQ(use.count, 2);
  // SetUp removed the list from this folder, so a file here could only come from the two calls
  // above.
  EXPECT_FALSE(QFile::exists(QFile::decodeName(home) + QStringLiteral("/recently-used.xbel")));
}

TEST_F(RecentDropClipboardTest, TheDesktopsListKeepsEveryOtherEntryAndCountsOurUses) {
  const QString document = scratch(QStringLiteral("letter.tvl"));
  const QString href = QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded);
  const QString otherHref = QStringLiteral("file:///home/someone/notes%20and%20more.txt");
  // The last argument is milliseconds: 89 becomes .089 in the stamp, with the zero in front.
  const QDateTime when = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
  const QString stamp = QStringLiteral("2026-03-04T05:06:07.089Z");

  // A new bookmark takes the time of this use as its added time, while an existing one keeps its
  // own. The last case puts a use of ours with count 2 before the other program's, so the next one
  // makes 3.
  const struct {
    const char* name;
    QByteArray before;  // empty: no file
    int count;          // of our uses after this one
    QString added;      // when the bookmark was added
  } cases[] = {
      {"no list yet", {}, 1, stamp},
      {"an empty file", "\n", 1, stamp},
      {"another program's list", OtherProgramsList(href), 1, QStringLiteral("2023-05-06T07:08:09Z")},
      {"our own use before",
       OtherProgramsList(href).replace(
           "<bookmark:application name=\"Files\"",
           "<bookmark:application name=\"Tovrell\" exec=\"'tovrell %u'\" modified=\"x\" count=\"2\"/>"
           "<bookmark:application name=\"Files\""),
       3, QStringLiteral("2023-05-06T07:08:09Z")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTempDir folder;
    const std::filesystem::path xbel = folder / "share" / "recently-used.xbel";
    // Without a list the share folder is missing as well, so AddToRecentlyUsed has to create it.
    // The file holding a single newline is written, and must be treated like no list.
    if (!c.before.isEmpty()) {
      std::filesystem::create_directories(xbel.parent_path());
      WriteBytes(xbel, TBytes(c.before.begin(), c.before.end()));
    }
    AddToRecentlyUsed(xbel, document, OurUse(when));

    const QByteArray after = FileBytes(QFile::decodeName(xbel.c_str()));
    QString error;
    const QStringList outline = XmlOutline(after, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString() << "\n" << after.toStdString();
    ASSERT_TRUE(outline.value(0).startsWith(QLatin1String("<{}xbel {}version=1.0")));
    // Written whole, with nothing left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(xbel.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    const Use ours = UseOf(after, href, QStringLiteral("Tovrell"));
    ASSERT_TRUE(ours.found) << after.toStdString();
    EXPECT_EQ(ours.count, c.count);
    EXPECT_EQ(ours.exec, QStringLiteral("'tovrell %u'"));
    EXPECT_EQ(ours.mimeType, QStringLiteral("application/x-tovrell-document"));
    EXPECT_EQ(ours.added, c.added);
    EXPECT_EQ(ours.modified, stamp);
    EXPECT_EQ(BookmarkOutline(outline, href).count(QStringLiteral("</{}bookmark")), 1);
    // The document is already bookmarked in the other program's list, so the total stays 2 there:
    // our use joins that bookmark and does not make a second one.
    EXPECT_EQ(outline.count(QStringLiteral("</{}bookmark")), c.before.trimmed().isEmpty() ? 1 : 2);

    if (c.before.trimmed().isEmpty()) continue;
    // Every other program's part stays: the other file's whole bookmark,
    // and the other program's use of our document.
    const QStringList before = XmlOutline(c.before);
    // Outlines are compared and not bytes, so the list may be laid out anew or use other prefixes
    // as long as its content is the same.
    EXPECT_EQ(BookmarkOutline(outline, otherHref), BookmarkOutline(before, otherHref));
    const Use files = UseOf(after, href, QStringLiteral("Files"));
    EXPECT_TRUE(files.found);
    EXPECT_EQ(files.count, 1);
    EXPECT_EQ(files.exec, QStringLiteral("'nautilus %u'"));
  }
}

TEST_F(RecentDropClipboardTest, ADesktopListThatCannotBeReadIsLeftAsItWas) {
  // The first text is cut off inside an element; the second is well-formed XML whose root is not a
  // list of bookmarks. Both must throw before anything is written.
  for (const QByteArray& broken : {QByteArray("<xbel version=\"1.0\"><bookmark href=\"file:///a\">"),
                                   QByteArray("<?xml version=\"1.0\"?><html><body/></html>")}) {
    SCOPED_TRACE(broken.toStdString());
    TTempDir folder;
    const std::filesystem::path xbel = folder / "recently-used.xbel";
    WriteBytes(xbel, TBytes(broken.begin(), broken.end()));
    EXPECT_THROW(
        AddToRecentlyUsed(xbel, scratch(QStringLiteral("a.tvl")), OurUse(QDateTime::currentDateTimeUtc())),
        std::runtime_error);
    EXPECT_EQ(FileBytes(QFile::decodeName(xbel.c_str())), broken);
  }
  // The window opens its document all the same.
  const QByteArray broken("not xml at all");
  // The file the window itself uses, unlike the temporary ones above, so that OpenSave meets the
  // broken list on its normal way.
  const std::filesystem::path xbel = RecentlyUsedFile();
  std::filesystem::create_directories(xbel.parent_path());
  WriteBytes(xbel, TBytes(broken.begin(), broken.end()));
  const QString path = letterCopy(QStringLiteral("letter.tvl"));
  form->OpenSave(path);
  EXPECT_EQ(form->DocumentPath, ToPath(path));
  // The window's own recent documents are kept apart from the desktop's list and are updated even
  // when that one cannot be.
  EXPECT_EQ(RecentEntries(*form).value(0), path);
  EXPECT_EQ(FileBytes(QFile::decodeName(xbel.c_str())), broken);
}

// --- Drops ---------------------------------------------------------------

TEST_F(RecentDropClipboardTest, ADocumentDroppedAnywhereOnTheWindowOpens) {
  // Functions and not pointers, so that each widget is looked up at the moment of its drop.
  const std::pair<const char*, std::function<QWidget*()>> targets[] = {
      {"preview", [&] { return form->PaintBox1; }},
      {"an editor", [&] { return form->FindEditor(3); }},
      {"the memo", [&] { return form->bsSkinMemo1->viewport(); }},
      {"the open button", [&] { return form->SpeedButton(61); }},
  };
  const TDocumentContents letter = ReadDocumentFile(ToPath(Letter));
  int n = 0;
  for (const auto& [name, target] : targets) {
    SCOPED_TRACE(name);
    // A new name each time: waiting for a path that is already open would end at once and prove
    // nothing.
    const QString path = letterCopy(QStringLiteral("dropped%1.tvl").arg(n++));
    ASSERT_TRUE(drop(path, target()));
    ASSERT_TRUE(waitForDocument(path));
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, letter.Blocks));
    // The document holds the text as CP1251 bytes, so it is converted before being compared with
    // what the editor shows.
    EXPECT_EQ(form->FindEditor(3)->text(), tovrell::FromCp1251(letter.Blocks[3].Text));
    EXPECT_EQ(RecentEntries(*form).value(0), path);
  }
}

TEST_F(RecentDropClipboardTest, ADocumentDroppedOverAModifiedOneAsksFirst) {
  const QString path = letterCopy(QStringLiteral("dropped.tvl"));
  modifyBlock1();
  dialogs.on(Question, [](QDialog& box) { test_support::Click(box, QStringLiteral("cancelButton")); });
  // The drop is accepted even though the user then cancels: accepting only says that the window
  // took the file, and the question comes afterwards.
  ASSERT_TRUE(drop(path));
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown(Question) == 1; }, 10000));
  EXPECT_TRUE(form->DocumentPath.empty());
  EXPECT_EQ(form->FindEditor(1)->text(), QStringLiteral("typed"));
  EXPECT_TRUE(form->History.Modified());

  discardChanges();
  ASSERT_TRUE(drop(path));
  ASSERT_TRUE(waitForDocument(path));
  EXPECT_EQ(dialogs.shown(Question), 2);
  EXPECT_FALSE(form->History.Modified());
}

TEST_F(RecentDropClipboardTest, APictureDroppedOnTheWindowIsLoadedAsThePictureCommandLoadsItAndUndoes) {
  loadPicture(Fixture(QStringLiteral("bitmaps/bpp24.bmp")));
  const TPicture before = form->Document.Picture;
  const QString png = scratch(QStringLiteral("four colours.png"));
  // PNG loses nothing, so the loaded pixels can be compared exactly.
  ASSERT_TRUE(FourColours().save(png));

  ASSERT_TRUE(drop(png));
  // The picture before is 3 wide and the dropped one 2, so the width tells when the load is done.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Document.Picture.Width == 2; }, 10000));
  EXPECT_EQ(Pixels(form->Document.Picture), FourColours());
  EXPECT_TRUE(form->Document.PictureLoaded);
  EXPECT_EQ(preview().pixel(PictureArea.topLeft()), qRgb(255, 0, 0));
  EXPECT_EQ(preview().pixel(PictureArea.bottomRight()), qRgb(0x12, 0x34, 0x56));

  // One step back is the picture before the drop.
  form->Undo();
  EXPECT_TRUE(SamePicture(form->Document.Picture, before));
  form->Undo();
  // The second undo takes back the first load. Two steps in all show that the drop added just one.
  EXPECT_TRUE(form->Document.Picture.empty());
}

TEST_F(RecentDropClipboardTest, ADataFileDroppedOnTheWindowOpensTheMailMergeWithIt) {
  // The data is separated by tabs under all three names, and one ending is in capitals, so the
  // case of the ending must not matter.
  for (const char* name : {"people.csv", "people.TSV", "people.txt"}) {
    SCOPED_TRACE(name);
    const QString data =
        writeFile(QString::fromLatin1(name), QByteArray("Name\tCity\r\nIvanov\tMoscow\r\nPetrov\tKazan\r\n"));
    QString shownData;
    bool checked = false;
    // The dialog's controls are read while it is open, in the handler, and the results are kept in
    // locals for the checks after the drop.
    dialogs.on(QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
      auto& merge = static_cast<TMailMergeDialog&>(dialog);
      shownData = test_support::ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"))->text();
      checked = QTest::qWaitFor([&] { return merge.dataChecked(); }, 10000);
    });
    // Counted before each drop because the number keeps growing over the three files.
    const int shown = dialogs.shown(QStringLiteral("MailMergeDialog"));
    ASSERT_TRUE(drop(data));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown(QStringLiteral("MailMergeDialog")) == shown + 1; },
                                10000));
    EXPECT_EQ(shownData, data);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(form->History.Modified());
  }
}

TEST_F(RecentDropClipboardTest, AFileThatCannotBeUsedIsRefusedWithTheUsualTextAndNothingChanges) {
  const QString opened = letterCopy(QStringLiteral("opened.tvl"));
  open(opened);
  loadPicture(Fixture(QStringLiteral("bitmaps/bpp24.bmp")));
  // Loading the picture counts as a change, so the document is marked saved here; after that
  // Modified() can only become true through one of the drops.
  form->History.MarkSaved();
  const TBlocks blocks = form->Document.Blocks;
  const TPicture picture = form->Document.Picture;

  const QString badDocument = writeFile(QStringLiteral("broken.tvl"), QByteArray("no envelope here"));
  // Neither a document nor a data file by its ending, so it is tried as a picture and gives the
  // picture command's text.
  const QString notAPicture = writeFile(QStringLiteral("notes.doc"), QByteArray("no picture here"));
  const QString gone = scratch(QStringLiteral("gone.tvl"));
  // What the open and picture commands say of the same files.
  open(badDocument);
  const QStringList badDocumentText = takeErrors();
  loadPicture(notAPicture);
  const QStringList notAPictureText = takeErrors();
  ASSERT_EQ(notAPictureText, QStringList{"Bitmap image is not valid."});
  // Makes sure the command really refused the file; two empty lists would otherwise agree below
  // without showing anything.
  ASSERT_EQ(badDocumentText.size(), 1);

  const struct {
    QString file;
    QStringList text;
  } cases[] = {
      {badDocument, badDocumentText},
      {notAPicture, notAPictureText},
      {gone, {QStringLiteral("File not found.")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    // Even the file that does not exist is accepted as a drag. Its absence is found only when the
    // window tries to use it, and is told as an error.
    ASSERT_TRUE(drop(c.file));
    EXPECT_EQ(waitForErrors(), c.text);
    EXPECT_EQ(form->DocumentPath, ToPath(opened));
    EXPECT_TRUE(SameBlocks(form->Document.Blocks, blocks));
    EXPECT_TRUE(SamePicture(form->Document.Picture, picture));
    EXPECT_FALSE(form->History.Modified());
  }
  // A document that could not be opened must not get among the recent ones.
  EXPECT_EQ(RecentEntries(*form), QStringList{opened});
}

TEST_F(RecentDropClipboardTest, OnlyOneLocalFileCanBeDropped) {
  const QString path = letterCopy(QStringLiteral("letter.tvl"));
  const std::pair<const char*, QList<QUrl>> refused[] = {
      {"a web address", {QUrl(QStringLiteral("https://example.org/letter.tvl"))}},
      {"two files", {QUrl::fromLocalFile(path), QUrl::fromLocalFile(Letter)}},
      {"a folder", {QUrl::fromLocalFile(dir.path())}},
      {"nothing", {}},
  };
  for (const auto& [name, urls] : refused) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(drop(urls, form->PaintBox1));
    // Tried over an editor as well, since the address could end up there as plain text; the check
    // after the loop looks for that.
    EXPECT_FALSE(drop(urls, form->FindEditor(1)));
  }
  EXPECT_TRUE(form->FindEditor(1)->text().isEmpty());
  // Queued work runs in order: once an accepted drop is done, a refused one
  // would have been too, and the document would have been the other.
  ASSERT_TRUE(drop(path));
  ASSERT_TRUE(waitForDocument(path));
  EXPECT_EQ(RecentEntries(*form), QStringList{path});
}

TEST_F(RecentDropClipboardTest, AFileAddressNamingThisMachineIsTheLocalFileAndOneNamingAnotherIsRefused) {
  // Drag sources may write this machine's name into a file's address.
  for (const QString& host : {QStringLiteral("localhost"), QSysInfo::machineHostName()}) {
    SCOPED_TRACE(host.toStdString());
    const QString path = letterCopy(QStringLiteral("on %1.tvl").arg(host));
    QUrl url = QUrl::fromLocalFile(path);
    url.setHost(host);
    ASSERT_TRUE(drop({url}, form->PaintBox1));
    EXPECT_TRUE(waitForDocument(path));
    EXPECT_TRUE(takeErrors().isEmpty());
  }
  // The file does exist at this path on this machine, so only the foreign host can be the reason
  // for the refusal.
  QUrl elsewhere = QUrl::fromLocalFile(letterCopy(QStringLiteral("elsewhere.tvl")));
  elsewhere.setHost(QStringLiteral("elsewhere.example"));
  EXPECT_FALSE(drop({elsewhere}, form->PaintBox1));
  EXPECT_FALSE(drop({elsewhere}, form->FindEditor(1)));
}

// --- The clipboard -------------------------------------------------------

TEST_F(RecentDropClipboardTest, ThePictureOnTheClipboardIsPastedAsOneStepByKeyOverThePreviewOrByTheMenu) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Ctrl+V over the preview", [&] { pasteOverPreview(); }},
      {"the window menu",
       [&] {
         form->bsBusinessSkinForm1->windowMenu()
             ->findChild<QAction*>(QStringLiteral("PastePictureAction"))
             ->trigger();
       }},
  };
  for (const auto& [name, paste] : ways) {
    SCOPED_TRACE(name);
    // Loaded again for each way, so the width is 3 before the paste and the wait for 2 cannot end
    // early.
    loadPicture(Fixture(QStringLiteral("bitmaps/bpp24.bmp")));
    const TPicture before = form->Document.Picture;
    // Alpha is laid over the face's white, as for a loaded picture.
    QImage image = FourColours().convertToFormat(QImage::Format_ARGB32);
    // A fully transparent pixel, whose own colour is black: it must come out white, which shows
    // that the alpha was applied and not merely dropped.
    image.setPixel(1, 1, qRgba(0, 0, 0, 0));
    QGuiApplication::clipboard()->setImage(image);
    paste();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Document.Picture.Width == 2; }, 10000));
    QImage expected = FourColours();
    expected.setPixel(1, 1, qRgb(255, 255, 255));
    EXPECT_EQ(Pixels(form->Document.Picture), expected);
    EXPECT_EQ(preview().pixel(PictureArea.topLeft()), qRgb(255, 0, 0));
    form->Undo();
    // A single undo brings back the loaded picture, so the paste was one step.
    EXPECT_TRUE(SamePicture(form->Document.Picture, before));
  }
}

TEST_F(RecentDropClipboardTest, CtrlVInAnEditorStillPastesText) {
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
  form->FindEditor(2)->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(form->FindEditor(2), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->FindEditor(2)->text(), QStringLiteral("pasted"));
  // The key must be used up by the editor and not reach the window's picture paste as well.
  EXPECT_TRUE(form->Document.Picture.empty());
}

TEST_F(RecentDropClipboardTest, WithoutAPictureOnTheClipboardPastingSaysSoAndChangesNothing) {
  loadPicture(Fixture(QStringLiteral("bitmaps/bpp24.bmp")));
  const TPicture before = form->Document.Picture;
  form->History.MarkSaved();
  const std::pair<const char*, std::function<void()>> clipboards[] = {
      {"empty", [] { QGuiApplication::clipboard()->clear(); }},
      {"text", [] { QGuiApplication::clipboard()->setText(QStringLiteral("no picture")); }},
      {"a file's address",
       [] {
         // The clipboard takes ownership of the object, so it is not deleted here.
         auto* data = new QMimeData;
         // The address of a readable picture is still not a picture: only image data on the
         // clipboard is pasted, and the file is not opened.
         data->setUrls({QUrl::fromLocalFile(Fixture(QStringLiteral("bitmaps/bpp24.bmp")))});
         QGuiApplication::clipboard()->setMimeData(data);
       }},
  };
  for (const auto& [name, fill] : clipboards) {
    SCOPED_TRACE(name);
    fill();
    pasteOverPreview();
    // Read without waiting, so the message has to be given before the key press returns.
    EXPECT_EQ(takeErrors(), QStringList{NoPicture});
    EXPECT_TRUE(SamePicture(form->Document.Picture, before));
    EXPECT_FALSE(form->History.Modified());
  }
}

TEST_F(RecentDropClipboardTest, CopyEnvelopePutsThePrintImageAndAPdfPageOnTheClipboard) {
  open(letterCopy(QStringLiteral("letter.tvl")));
  // Changed after opening and not saved, so the copy must come from the document in the window and
  // not from its file.
  SetText(block(1), "Copied envelope");
  form->bsBusinessSkinForm1->windowMenu()
      ->findChild<QAction*>(QStringLiteral("CopyEnvelopeAction"))
      ->trigger();

  // The clipboard owns this object, which stays valid only until its contents change; nothing
  // below may set the clipboard before the last use of it.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasImage());
  const QImage image = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(image.size(), PrintSurfaceSize);
  // The image is compared with a fresh rendering at print size, both as RGB32, so that a
  // difference in format alone does not fail the test.
  EXPECT_EQ(image, RenderEnvelope(form->Document, PrintSurfaceSize, form->Texts())
                       .convertToFormat(QImage::Format_RGB32));

  const QByteArray pdf = data->data(QStringLiteral("application/pdf"));
  ASSERT_TRUE(pdf.startsWith("%PDF")) << pdf.left(16).toStdString();
  // The PDF helpers take a path, so the bytes go through a file in the scratch folder.
  const QString file = writeFile(QStringLiteral("copied.pdf"), pdf);
  EXPECT_EQ(test_support::PdfPages(file), 1);
  EXPECT_TRUE(test_support::PdfPageText(file, 1).contains(QLatin1String("Copied envelope")));
  // Copying only reads the document and must leave no step in the history. SetText above changed
  // the block without recording one, so the flag is still false here.
  EXPECT_FALSE(form->History.Modified());
}

}  // namespace
