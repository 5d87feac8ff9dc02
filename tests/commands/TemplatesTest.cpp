// The window menu's templates: the gallery of the shipped templates and the
// user's own, a new document made from one, and the document saved as one.

#include "CommandsFixture.h"

#include "Cp1251Text.h"
#include "OsPath.h"
#include "RecentDocuments.h"
#include "TemplateDialogs.h"
#include "Templates.h"
#include "Thumbnail.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <sys/stat.h>

#include <deque>
#include <functional>

namespace {

const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));
const QString Gallery = QStringLiteral("TemplateGallery");
const QString NameDialog = QStringLiteral("TemplateNameDialog");
const QString ReplaceBox = QStringLiteral("ReplaceTemplateBox");
const QString Question = QStringLiteral("SaveChangesBox");

const QStringList ShippedTitles = {"Конверт Почты России", "Деловое письмо", "Приглашение",
                                   "Поздравительная открытка"};

// What the gallery listed when it was shown.
struct ShownGallery {
  QStringList titles;
  QStringList paths;
  std::vector<QImage> thumbnails;
};

class TemplatesTest : public CommandsTest {
 protected:
  void SetUp() override {
    // The user's templates go to a data home of the test's own.
    ASSERT_TRUE(QDir().mkpath(dataHome));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    CommandsTest::SetUp();
  }
  void TearDown() override {
    CommandsTest::TearDown();
    qputenv("XDG_DATA_HOME", formerDataHome);
  }

  QString userTemplate(const QString& name) const {
    return dataHome + QStringLiteral("/tovrell/templates/") + name + QStringLiteral(".tvl");
  }

  void trigger(const char* action) {
    auto* command = form->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(command, nullptr) << action;
    command->trigger();
  }

  // Shows the gallery and hands it to `answer`, keeping what it listed.
  ShownGallery showGallery(const std::function<void(QDialog&, QListWidget&)>& answer) {
    ShownGallery shown;
    dialogs.on(Gallery, [&](QDialog& dialog) {
      auto* list = test_support::ControlOf<QListWidget>(dialog, QStringLiteral("templateList"));
      if (!list) return;
      auto* gallery = qobject_cast<TTemplateGallery*>(&dialog);
      ASSERT_NE(gallery, nullptr);
      ASSERT_TRUE(QTest::qWaitFor([gallery] { return gallery->thumbnailsDrawn(); }));
      for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        shown.titles << item->text();
        shown.paths << item->data(Qt::UserRole).toString();
        shown.thumbnails.push_back(
            item->icon().pixmap(list->iconSize()).toImage().convertToFormat(QImage::Format_RGB32));
      }
      answer(dialog, *list);
    });
    trigger("NewFromTemplateAction");
    return shown;
  }

  // Chooses the template titled `title` with the keyboard, as a user would:
  // the arrow keys to it, then Enter.
  ShownGallery choose(const QString& title) {
    return showGallery([&](QDialog&, QListWidget& list) {
      const QList<QListWidgetItem*> found = list.findItems(title, Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << title.toStdString();
      const int row = list.row(found.front());
      ASSERT_EQ(list.currentRow(), 0);
      for (int i = 0; i < row; ++i) QTest::keyClick(&list, Qt::Key_Right);
      ASSERT_EQ(list.currentItem(), found.front());
      QTest::keyClick(&list, Qt::Key_Return);
    });
  }

  // Answers the name dialog by typing `name` and pressing OK.
  void answerName(const QString& name) {
    dialogs.on(NameDialog, [name](QDialog& dialog) {
      auto* edit = test_support::ControlOf<QLineEdit>(dialog, QStringLiteral("templateNameEdit"));
      if (!edit) return;
      edit->selectAll();
      WindowTest::TypeText(edit, name);
      test_support::PressOk(dialog);
    });
  }

  void modifyBlock1() {
    form->FindEditor(1)->setFocus(Qt::OtherFocusReason);
    TypeText(form->FindEditor(1), QStringLiteral("typed"));
    ASSERT_TRUE(form->History.Modified());
  }

  const QByteArray formerDataHome = qgetenv("XDG_DATA_HOME");
  const QString dataHome = dir.filePath(QStringLiteral("data home"));
};

TEST_F(TemplatesTest, TheGalleryListsTheShippedTemplatesThenTheUsersOwnEachWithItsThumbnail) {
  const QString folder = dataHome + QStringLiteral("/tovrell/templates");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a folder.tvl")));
  TDocument own;
  InitialiseDocument(own, DefaultFontRecord());
  SetText(own.Blocks[1], ToCp1251(QStringLiteral("Мой бланк")));
  for (const char* name : {"Мой бланк", "Юбилей", "Анкета"})
    WriteDocumentFile(ToPath(userTemplate(QString::fromUtf8(name))), own.Blocks, own.Picture);
  // Neither a file of another kind nor a pipe named like a template, which
  // would keep the gallery waiting for bytes, is listed.
  QFile other(folder + QStringLiteral("/notes.txt"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  ASSERT_EQ(mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe.tvl")).constData(), 0600), 0);

  const ShownGallery shown =
      showGallery([](QDialog& dialog, QListWidget&) { test_support::PressCancel(dialog); });
  EXPECT_EQ(shown.titles, ShippedTitles + (QStringList{"Анкета", "Мой бланк", "Юбилей"}));
  EXPECT_EQ(shown.paths.mid(4),
            (QStringList{userTemplate(QStringLiteral("Анкета")), userTemplate(QStringLiteral("Мой бланк")),
                         userTemplate(QStringLiteral("Юбилей"))}));
  ASSERT_EQ(shown.thumbnails.size(), 7u);
  for (std::size_t i = 0; i < shown.thumbnails.size(); ++i) {
    SCOPED_TRACE(shown.titles[static_cast<qsizetype>(i)].toStdString());
    EXPECT_EQ(shown.thumbnails[i], RenderThumbnail(ToPath(shown.paths[static_cast<qsizetype>(i)]),
                                                   TTemplateGallery::ThumbnailSize));
  }
  // Cancelled, it changed nothing.
  EXPECT_TRUE(form->DocumentPath.empty());
  EXPECT_FALSE(form->History.Modified());
  EXPECT_EQ(form->FindEditor(1)->text(), QString());
}

TEST_F(TemplatesTest, AChosenTemplateOpensUnnamedUnmodifiedAndWithAFreshHistoryAfterTheSaveQuestion) {
  const QString opened = scratch(QStringLiteral("letter.tvl"));
  ASSERT_TRUE(QFile::copy(Letter, opened));
  form->OpenSave(opened);
  save(scratch(QStringLiteral("saved before.tvl")));
  modifyBlock1();
  const TBlocks typed = form->Document.Blocks;

  // Cancelled at the question, the document stays as it was.
  dialogs.on(Question, [](QDialog& box) { test_support::Click(box, QStringLiteral("cancelButton")); });
  choose(QStringLiteral("Приглашение"));
  EXPECT_EQ(dialogs.shown(Question), 1);
  EXPECT_EQ(form->DocumentPath, ToPath(scratch(QStringLiteral("saved before.tvl"))));
  EXPECT_TRUE(form->History.Modified());
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, typed));

  discardChanges();
  const ShownGallery shown = choose(QStringLiteral("Приглашение"));
  EXPECT_EQ(dialogs.shown(Question), 2);
  const QString chosen = shown.paths.value(shown.titles.indexOf(QStringLiteral("Приглашение")));
  const TDocumentContents expected = ReadDocumentFile(ToPath(chosen));
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, expected.Blocks));
  EXPECT_TRUE(SamePicture(form->Document.Picture, expected.Picture));
  EXPECT_EQ(form->FindEditor(1)->text(), QStringLiteral("Приглашение"));
  EXPECT_TRUE(form->DocumentPath.empty());
  EXPECT_FALSE(form->History.Modified());
  QTest::keyClick(form->FindEditor(1), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, expected.Blocks)) << "undo went back past the template";
  // Not a document of the user's: it is not among the recent ones.
  EXPECT_EQ(RecentDocuments(), (QStringList{scratch(QStringLiteral("saved before.tvl")), opened}));

  // Unmodified, the next choice asks nothing; a double-click takes it.
  showGallery([](QDialog&, QListWidget& list) {
    QListWidgetItem* item = list.findItems(QStringLiteral("Деловое письмо"), Qt::MatchExactly).value(0);
    ASSERT_NE(item, nullptr);
    // Where it is shown once the list is laid out, as it is before anyone can click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.visualItemRect(item).isEmpty(); }, 5000));
    // As the window system delivers one: a click, then a press that is the double-click.
    const QPoint at = list.visualItemRect(item).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
  });
  EXPECT_EQ(dialogs.shown(Question), 2);
  EXPECT_FALSE(form->Document.Picture.empty()) << "the business letter's logo area";

  // Save asks for a name, as for a new document: none is filled in (not that
  // of the document saved before), in the folder saved in last. The template
  // stays as shipped.
  const QByteArray shipped = FileBytes(chosen);
  const QString saved = scratch(QStringLiteral("from template.tvl"));
  save(saved);
  EXPECT_EQ(requests.back().component, QStringLiteral("bsSkinSaveDialog1"));
  EXPECT_EQ(requests.back().fileName, QString());
  EXPECT_EQ(requests.back().folder, dir.path());
  EXPECT_EQ(form->DocumentPath, ToPath(saved));
  EXPECT_EQ(FileBytes(chosen), shipped);
}

// The gallery shows each shipped template by its thumbnail: what a new
// document from it shows in the preview is that picture, at any size.
TEST_F(TemplatesTest, ANewDocumentFromEachShippedTemplateRendersAsItsThumbnailShows) {
  QList<TTemplate> shipped = AvailableTemplates();
  shipped.removeIf([](const TTemplate& t) { return !t.Shipped; });
  QStringList titles;
  for (const TTemplate& t : shipped) titles << t.Title;
  ASSERT_EQ(titles, ShippedTitles);
  for (const TTemplate& t : shipped) {
    SCOPED_TRACE(t.Name.toStdString());
    choose(t.Title);
    ASSERT_TRUE(form->DocumentPath.empty());
    const QImage shown = preview();
    // Something is drawn on the face besides its outline.
    EXPECT_NE(InkColumns(shown, 110, 600).first, -1);
    for (const int size : {TTemplateGallery::ThumbnailSize, 256})
      EXPECT_EQ(ScaledToThumbnail(shown, size), RenderThumbnail(ToPath(t.Path), size)) << size;
  }
}

// Installed, the program finds the templates in its prefix's data folder;
// run from the build tree, beside it.
TEST_F(TemplatesTest, TheShippedTemplatesAreFoundBesideTheProgramOrInItsPrefixsDataFolder) {
  const QString prefix = scratch(QStringLiteral("prefix"));
  const QString bin = prefix + QStringLiteral("/bin");
  const QString installed = prefix + QStringLiteral("/share/tovrell/templates");
  ASSERT_TRUE(QDir().mkpath(bin));
  EXPECT_EQ(ShippedTemplateFolder(bin), QString());
  ASSERT_TRUE(QDir().mkpath(installed));
  EXPECT_EQ(ShippedTemplateFolder(bin), installed);
  ASSERT_TRUE(QDir().mkpath(bin + QStringLiteral("/templates")));
  EXPECT_EQ(ShippedTemplateFolder(bin), bin + QStringLiteral("/templates"));
}

// The Russian Post's layout: the sender's "Откуда" at the face's upper left,
// the addressee's "Кому" and "Куда" at its lower right, and the postcode
// lines below them.
TEST_F(TemplatesTest, TheRussianPostTemplatePutsTheAddressLinesWhereThePostLooksForThem) {
  const QString path = ShippedTemplateFolder() + QStringLiteral("/russian-post.tvl");
  const TDocumentContents doc = ReadDocumentFile(ToPath(path));
  const auto blockWith = [&](const QString& word) {
    for (int k = 1; k <= BlockCount; ++k)
      if (FromCp1251(doc.Blocks[k].Text).contains(word)) return k;
    ADD_FAILURE() << "no block says " << word.toStdString();
    return 1;
  };
  const int middle = (MinTop + MaxTop) / 2;
  const TTextBlock& from = doc.Blocks[blockWith(QStringLiteral("Откуда"))];
  EXPECT_EQ(from.Align, AlignLeft);
  EXPECT_LT(from.Top, middle);
  for (const char* word : {"Кому", "Куда"}) {
    const TTextBlock& to = doc.Blocks[blockWith(QString::fromUtf8(word))];
    EXPECT_EQ(to.Align, AlignRight) << word;
    EXPECT_GT(to.Top, middle) << word;
  }
  EXPECT_GT(doc.Blocks[blockWith(QStringLiteral("Индекс места назначения"))].Top,
            doc.Blocks[blockWith(QStringLiteral("Куда"))].Top);
}

TEST_F(TemplatesTest, ATemplateThatCannotBeReadSaysSoAndAsksNothing) {
  const QString broken = userTemplate(QStringLiteral("broken"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(broken).path()));
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a document");
  file.close();
  modifyBlock1();
  const TBlocks typed = form->Document.Blocks;
  const ShownGallery shown = choose(QStringLiteral("broken"));
  EXPECT_EQ(takeErrors(), QStringList{QStringLiteral("Read beyond end of file.")});
  EXPECT_EQ(dialogs.shown(Question), 0);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, typed));
  EXPECT_TRUE(form->History.Modified());
}

TEST_F(TemplatesTest, SaveAsTemplateWritesTheDocumentToTheUsersTemplatesAndLeavesTheDocumentAsItWas) {
  const QString opened = scratch(QStringLiteral("letter.tvl"));
  ASSERT_TRUE(QFile::copy(Letter, opened));
  form->OpenSave(opened);
  modifyBlock1();
  const QString path = userTemplate(QStringLiteral("Письмо Иванову"));
  ASSERT_FALSE(QFileInfo::exists(QFileInfo(path).path())) << "the folder is made when missing";

  answerName(QStringLiteral("  Письмо Иванову "));
  trigger("SaveAsTemplateAction");
  EXPECT_EQ(dialogs.shown(NameDialog), 1);
  const TDocumentContents written = ReadDocumentFile(ToPath(path));
  EXPECT_TRUE(SameBlocks(written.Blocks, form->Document.Blocks));
  EXPECT_TRUE(SamePicture(written.Picture, form->Document.Picture));
  EXPECT_EQ(form->DocumentPath, ToPath(opened));
  EXPECT_TRUE(form->History.Modified());
  EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"Письмо Иванову.tvl"});

  // The same name asks before replacing; "Cancel" there goes back to the
  // name, as typed.
  const QByteArray first = FileBytes(path);
  SetText(form->Document.Blocks[2], "changed");
  QStringList proposed;
  std::deque<std::function<void(QLineEdit&)>> typing = {
      [](QLineEdit& edit) { edit.setText(QStringLiteral("Письмо Иванову")); }, [](QLineEdit&) {}};
  dialogs.on(NameDialog, [&](QDialog& dialog) {
    auto* edit = test_support::ControlOf<QLineEdit>(dialog, QStringLiteral("templateNameEdit"));
    if (!edit) return;
    proposed << edit->text();
    if (typing.empty()) return test_support::PressCancel(dialog);
    typing.front()(*edit);
    typing.pop_front();
    test_support::PressOk(dialog);
  });
  QStringList replaceAnswers = {"cancelButton", "replaceButton"};
  dialogs.on(ReplaceBox, [&](QDialog& box) {
    EXPECT_EQ(test_support::MessageText(box),
              QStringLiteral("Образец «Письмо Иванову» уже есть. Заменить его?"));
    test_support::Click(box, replaceAnswers.takeFirst());
  });
  trigger("SaveAsTemplateAction");
  EXPECT_TRUE(replaceAnswers.isEmpty());
  EXPECT_EQ(proposed, (QStringList{QString(), QStringLiteral("Письмо Иванову")}));
  EXPECT_NE(FileBytes(path), first);
  EXPECT_EQ(std::string(ReadDocumentFile(ToPath(path)).Blocks[2].Text.view()), "changed");

  // Cancelled at the name, nothing is written.
  const QByteArray second = FileBytes(path);
  SetText(form->Document.Blocks[2], "not saved");
  trigger("SaveAsTemplateAction");
  EXPECT_EQ(dialogs.shown(NameDialog), 4);
  EXPECT_EQ(dialogs.shown(ReplaceBox), 2);
  EXPECT_EQ(FileBytes(path), second);

  // The gallery lists it among the user's own.
  const ShownGallery shown =
      showGallery([](QDialog& dialog, QListWidget&) { test_support::PressCancel(dialog); });
  EXPECT_EQ(shown.titles.mid(4), QStringList{"Письмо Иванову"});
}

TEST_F(TemplatesTest, SaveAsTemplateRefusesNamesThatAreEmptyOrWouldLeaveTheFolder) {
  const struct {
    QString name;
    TTemplateNameFault fault;
  } cases[] = {
      {QString(), TTemplateNameFault::Empty},
      {QStringLiteral("   "), TTemplateNameFault::Empty},
      {QStringLiteral("../письмо"), TTemplateNameFault::PathSeparator},
      {QStringLiteral("a/b"), TTemplateNameFault::PathSeparator},
      {QStringLiteral("a\\b"), TTemplateNameFault::PathSeparator},
      {QStringLiteral("/etc/passwd"), TTemplateNameFault::PathSeparator},
      {QStringLiteral(".."), TTemplateNameFault::LeadingDot},
      {QStringLiteral("."), TTemplateNameFault::LeadingDot},
      {QStringLiteral(".hidden"), TTemplateNameFault::LeadingDot},
      {QStringLiteral("tab\there"), TTemplateNameFault::ControlCharacter},
      {QStringLiteral("line\nbreak"), TTemplateNameFault::ControlCharacter},
      {QString(QChar(0x7f)), TTemplateNameFault::ControlCharacter},
      {QString(126, QChar(0x0436)), TTemplateNameFault::TooLong},  // 252 bytes, and ".tvl"
      {QString(125, QChar(0x0436)), TTemplateNameFault::None},
      {QStringLiteral("a..b"), TTemplateNameFault::None},
      {QStringLiteral("Письмо №2 (копия)"), TTemplateNameFault::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(TemplateNameFault(c.name.trimmed()), c.fault);
    bool refused = false;
    QString note;
    dialogs.on(NameDialog, [&](QDialog& dialog) {
      auto* edit = test_support::ControlOf<QLineEdit>(dialog, QStringLiteral("templateNameEdit"));
      auto* ok = test_support::ControlOf<QPushButton>(dialog, QStringLiteral("okButton"));
      auto* shownNote = test_support::ControlOf<QLabel>(dialog, QStringLiteral("templateNameNote"));
      if (!edit || !ok || !shownNote) return;
      edit->setText(c.name);
      note = shownNote->text();
      ok->click();
      refused = dialog.isVisible() && !ok->isEnabled();
      if (dialog.isVisible()) test_support::PressCancel(dialog);
    });
    trigger("SaveAsTemplateAction");
    EXPECT_EQ(refused, c.fault != TTemplateNameFault::None);
    EXPECT_EQ(note, TemplateNameFaultText(c.fault == TTemplateNameFault::Empty ? TTemplateNameFault::None
                                                                               : c.fault));
  }
  // Only the names taken were written, each in the user's folder ("../x"
  // would have been beside it).
  QStringList written;
  const QString ours = dataHome + QStringLiteral("/tovrell");
  for (QDirIterator it(ours, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
    written << QDir(ours).relativeFilePath(it.next());
  written.sort();
  const QString folder = QStringLiteral("templates/");
  EXPECT_EQ(written, (QStringList{folder + QStringLiteral("a..b.tvl"),
                                  folder + QStringLiteral("Письмо №2 (копия).tvl"),
                                  folder + QString(125, QChar(0x0436)) + QStringLiteral(".tvl")}));
}

}  // namespace
