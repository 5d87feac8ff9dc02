/*
 * Follows the interface language from the environment's values to the texts on screen.
 * DesktopLanguages turns the values into a list of wanted languages, InterfaceLanguage picks from
 * it one language for the program and one for Qt, and InstallTranslations applies the choice to
 * the running application. The last three tests each expect a different LANG, so one run cannot
 * satisfy them all. Each installs the translations before it builds the form, whose texts are then
 * collected by ShownTexts and compared with exact lists.
 */
#include "DialogAnswers.h"
#include "FileDialogs.h"
#include "Language.h"
#include "MailMergeDialog.h"
#include "RecoveryBox.h"
#include "SkinFontDialog.h"
#include "Unit2.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace tovrell;

namespace {

// The rows show the precedence: LC_ALL beats LC_MESSAGES, which beats LANG. With LC_ALL=C the
// result is empty although both others ask for German. The encoding and modifier are cut off, so
// "de_DE.UTF-8@euro" gives "de_DE". LANGUAGE goes in front of the locale's own language, so
// "pt_BR:de" with a Russian LANG gives three entries.
TEST(LanguageChoice, ReadsTheEnvironmentAsGettextDoes) {
  const struct {
    const char* language;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    QStringList desktop;
  } cases[] = {
      {"", "", "", "", {}},
      {"", "", "", "C", {}},
      {"", "", "", "C.UTF-8", {}},
      {"", "", "", "POSIX", {}},
      {"de:fr", "", "", "C", {}},  // LANGUAGE counts for nothing in the C locale
      {"", "", "", "en_US.UTF-8", {"en_US"}},
      {"", "ru_RU.UTF-8", "", "en_US.UTF-8", {"ru_RU"}},
      {"", "", "de_DE.UTF-8@euro", "ru_RU.UTF-8", {"de_DE"}},
      {"", "C", "de_DE.UTF-8", "de_DE.UTF-8", {}},
      {"pt_BR:de", "", "", "ru_RU.UTF-8", {"pt_BR", "de", "ru_RU"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopLanguages(QString::fromLatin1(c.language), QString::fromLatin1(c.lcAll),
                               QString::fromLatin1(c.lcMessages), QString::fromLatin1(c.lang)),
              c.desktop)
        << c.language << "|" << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
}

// An empty program language means the texts as written in the sources, and an empty Qt language
// means Qt's built-in English. A wanted language can fall back from its country form to the plain
// one, as en_GB does to "en", but not across countries: pt_PT does not take "pt_BR". English is
// used only after the whole list has failed, which is why German followed by Russian gives
// Russian.
TEST(LanguageChoice, RussianAsWrittenTranslationsWhereThereAreEnglishOtherwise) {
  const QStringList translations{"en", "pt_BR"};
  const struct {
    QStringList desktop;
    TLanguageChoice choice;
  } cases[] = {
      {{}, {}},
      {{"C"}, {}},
      {{"ru_RU"}, {"", "ru"}},
      {{"ru"}, {"", "ru"}},
      {{"en_GB"}, {"en", "en"}},
      {{"de_DE"}, {"en", ""}},           // no German: English, with Qt's own texts English too
      {{"de_DE", "ru_RU"}, {"", "ru"}},  // the next language asked for is there
      {{"pt_BR"}, {"pt_BR", "pt_BR"}},
      {{"pt_PT"}, {"en", ""}},
      {{"fr", "pt"}, {"en", ""}},
  };
  for (const auto& c : cases) {
    const TLanguageChoice choice = InterfaceLanguage(c.desktop, translations);
    EXPECT_EQ(choice.program, c.choice.program) << c.desktop.join(':').toStdString();
    EXPECT_EQ(choice.qt, c.choice.qt) << c.desktop.join(':').toStdString();
  }
}

TEST(LanguageChoice, TheProgramCarriesItsEnglishAndUkrainian) {
  EXPECT_TRUE(AvailableTranslations().contains("en"));
  EXPECT_TRUE(AvailableTranslations().contains("uk"));
}

// Every text of the program's own has its translation in every language it
// carries: a text added to the sources and not translated would show in
// Russian on an English or Ukrainian desktop.
TEST(LanguageChoice, EveryTranslationIsComplete) {
  for (const char* language : {"en", "uk"}) {
    // Reads the translation source, not the compiled form, because only the source marks a text as
    // unfinished. The folder comes from the build as a string literal, joined to the file name by
    // the compiler.
    QFile ts(QStringLiteral(TOVRELL_TRANSLATIONS_DIR "/tovrell_%1.ts").arg(QLatin1String(language)));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly)) << ts.fileName().toStdString();
    QXmlStreamReader xml(&ts);
    QString context;
    QString source;
    int translated = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == QLatin1String("name")) {
        // The name comes before the messages of its context, so it holds for every translation
        // read until the next name.
        context = xml.readElementText();
      } else if (xml.name() == QLatin1String("source")) {
        source = xml.readElementText();
      } else if (xml.name() == QLatin1String("translation")) {
        // The attribute must be read first: readElementText moves on to the closing tag, which has
        // no attributes.
        const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
        const QString text = xml.readElementText();
        // Qt's own classes are left to Qt's translations.
        if (context.startsWith(QLatin1Char('Q'))) continue;
        // A failed EXPECT does not stop the loop, so one run lists each missing text with its
        // context and source.
        EXPECT_FALSE(unfinished || text.isEmpty())
            << language << ": " << context.toStdString() << ": " << source.toStdString();
        ++translated;
      }
    }
    // A parse error also makes atEnd() true and ends the loop quietly. Without this check a file
    // broken halfway would pass on the strength of its first half.
    EXPECT_FALSE(xml.hasError()) << language << ": " << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber();
    // Guards against an empty success: a file in which no text of the program's own was found
    // would otherwise pass.
    EXPECT_GT(translated, 100) << language;
  }
}

// The texts the window, its menu and its dialogs show, by what they are.
struct ShownTexts {
  QStringList captions;  // the four document buttons
  QStringList groups;
  QStringList menu;
  QStringList blockThreeTips;  // Up, Right, Font of block 3
  QString editorName;          // of block 3
  QStringList dialogTitles;    // open, save, picture, PDF, merge data, font
  QStringList everything;      // every text of the window, for a search

  // Reads the texts from the widgets themselves, so the form need not be shown. The lists are
  // compared by position, so the order in which they are filled here is part of what the tests
  // expect.
  static ShownTexts Of(TForm1& form) {
    ShownTexts shown;
    for (int n = 61; n <= 64; ++n) shown.captions << form.SpeedButton(n)->text();
    shown.groups << form.bsSkinGroupBox1->title() << form.bsSkinGroupBox2->title();
    // Separators are left out and shortcuts after the tab are cut, leaving 13 captions.
    for (QAction* action : form.bsBusinessSkinForm1->windowMenu()->actions())
      if (!action->isSeparator()) shown.menu << action->text().section(QLatin1Char('\t'), 0, 0);
    for (int n : {14, 15, 18}) shown.blockThreeTips << form.SpeedButton(n)->toolTip();
    shown.editorName = form.FindEditor(3)->accessibleName();
    // The file dialogs' titles come from their requests, without opening a dialog. The font dialog
    // is a window of its own and is added last.
    for (TFileDialogComponent* dialog : {form.bsSkinOpenDialog1, form.bsSkinSaveDialog1,
                                         form.bsSkinOpenPictureDialog1, form.PdfDialog, form.MergeDataDialog})
      shown.dialogTitles << dialog->request().title;
    shown.dialogTitles << form.bsSkinFontDialog1->windowTitle();
    // Goes through all descendants of the form, but not the form itself. Many of these texts are
    // empty, which does no harm: an empty text contains no forbidden letter.
    for (QWidget* widget : form.findChildren<QWidget*>()) {
      shown.everything << widget->toolTip() << widget->accessibleName();
      if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown.everything << button->text();
      if (auto* group = qobject_cast<QGroupBox*>(widget)) shown.everything << group->title();
      for (QAction* action : widget->actions()) shown.everything << action->text();
    }
    // Adds the menu captions explicitly, so the search covers them wherever the menu sits among
    // the widgets.
    shown.everything += shown.menu;
    return shown;
  }
};

// The question about work left unsaved, as it shows: its text, then its
// buttons' captions.
QStringList RecoveryQuestion(const QDateTime& saved) {
  QStringList shown;
  test_support::DialogAnswers dialogs;
  // The handler fills the list while AskRecovery runs, so it has to be in place before the call.
  // It also has to press a button, or the question would stay open.
  dialogs.on(QStringLiteral("RecoveryBox"), [&](QDialog& box) {
    shown << test_support::MessageText(box);
    // The captions come in this fixed order, not in the order of the layout. A button that is not
    // found is skipped, and the shorter list then fails the caller's comparison.
    for (const char* name : {"recoverButton", "deleteButton", "laterButton"})
      if (auto* button = test_support::ControlOf<QAbstractButton>(box, QString::fromLatin1(name)))
        shown << button->text();
    test_support::Click(box, QStringLiteral("laterButton"));
  });
  AskRecovery(nullptr, saved, {});
  return shown;
}

// A fixed moment keeps the expected texts repeatable. Day and month differ and the hour is past
// noon, so the American and Ukrainian short formats give visibly different results.
const QDateTime Saved(QDate(2024, 3, 7), QTime(14, 5));

bool HasCyrillic(const QString& text) {
  // Goes by each character's script. Digits, spaces and punctuation belong to no single script, so
  // "Font of block 3" and the "…" of a menu entry do not count.
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
}

// Run under LANG=en_US.UTF-8.
TEST(EnglishDesktop, EverythingTheWindowShowsIsEnglish) {
  // Has to come before the form is built, so that its texts are looked up with the translations in
  // place.
  EXPECT_EQ(InstallTranslations(*QCoreApplication::instance()).program, QStringLiteral("en"));
  TForm1 form;
  const ShownTexts shown = ShownTexts::Of(form);
  EXPECT_EQ(shown.captions, (QStringList{"Open", "Save", "Picture", "Print"}));
  EXPECT_EQ(shown.groups, (QStringList{"Heading", "Text"}));
  EXPECT_EQ(shown.menu,
            (QStringList{"Restore", "Minimise", "Roll up", "New from template…", "Save as template…",
                         "Recent documents", "Paste picture", "Copy envelope", "Page setup…",
                         "Print preview…", "Export PDF…", "Mail merge…", "Close"}));
  EXPECT_EQ(shown.blockThreeTips, (QStringList{"Move block 3 up", "Align block 3 right", "Font of block 3"}));
  EXPECT_EQ(shown.editorName, QStringLiteral("Block 3"));
  EXPECT_EQ(shown.dialogTitles,
            (QStringList{"Open file", "Save file", "Open picture", "Export PDF", "Mail merge data", "Font"}));
  // The lists above cover chosen texts exactly; this finds a leftover Russian one anywhere else in
  // the window.
  for (const QString& text : shown.everything) EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
  // The time in the desktop's own format.
  EXPECT_EQ(
      RecoveryQuestion(Saved),
      (QStringList{
          QStringLiteral("Recover the unsaved envelope from %1?")
              .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(Saved, QLocale::ShortFormat)),
          "Recover", "Delete", "Later"}));
  // The picture dialog's filters, the first of them the program's own.
  const QStringList filters = form.bsSkinOpenPictureDialog1->request().nameFilters;
  // value(0) gives an empty string for an empty list, so a missing filter fails the check instead
  // of stopping the program.
  EXPECT_TRUE(filters.value(0).startsWith(QLatin1String("All pictures ("))) << filters.value(0).toStdString();
  for (const QString& filter : filters) EXPECT_FALSE(HasCyrillic(filter)) << filter.toStdString();

  // The merge dialog, with data open, so its counts show too.
  TMailMergeDialog merge(
      form.Document, {}, *form.MergeDataDialog, *form.PdfDialog, [](const TMailMerge::TResult*) {}, &form);
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data.csv"));
  QFile file(data);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A header line and one row of data, the least that gives the dialog something to count.
  file.write("Name\nAnn\n");
  file.close();
  merge.openData(data);
  EXPECT_EQ(merge.windowTitle(), QStringLiteral("Mail merge"));
  QStringList mergeTexts;
  for (QWidget* widget : merge.findChildren<QWidget*>()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) mergeTexts << button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) mergeTexts << label->text();
  }
  EXPECT_TRUE(mergeTexts.contains(QStringLiteral("Export PDF…"))) << mergeTexts.join('|').toStdString();
  // No events are handled between openData and the reading of the labels, so the count still
  // stands at 0 and "checking…" although the file has a row. Waiting for the check to finish would
  // change this text.
  EXPECT_TRUE(mergeTexts.contains(QStringLiteral("Rows: 0, checking…")))
      << mergeTexts.join('|').toStdString();
  for (const QString& text : mergeTexts) EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
}

// Letters Russian has and Ukrainian does not: a text holding one was left
// untranslated.
bool HasRussianOnlyLetters(const QString& text) {
  // HasCyrillic cannot help here, since Ukrainian is Cyrillic too. "Открыть" is caught by its "ы",
  // while "Рисунок" has none of these letters and is told apart only by the exact lists.
  return text.contains(QRegularExpression(QStringLiteral("[ыэъёЫЭЪЁ]")));
}

// Run under LANG=uk_UA.UTF-8.
TEST(UkrainianDesktop, EverythingTheWindowShowsIsUkrainianWithQtsOwnDialogsToo) {
  const TLanguageChoice choice = InstallTranslations(*QCoreApplication::instance());
  EXPECT_EQ(choice.program, QStringLiteral("uk"));
  // Qt's own language is chosen separately from the program's, so it is checked too; Qt's dialogs
  // depend on it.
  EXPECT_EQ(choice.qt, QStringLiteral("uk"));
  TForm1 form;
  const ShownTexts shown = ShownTexts::Of(form);
  EXPECT_EQ(shown.captions, (QStringList{"Відкрити", "Зберегти", "Малюнок", "Друк"}));
  EXPECT_EQ(shown.groups, (QStringList{"Заголовок", "Текст"}));
  EXPECT_EQ(shown.menu, (QStringList{"Відновити", "Згорнути", "Згорнути в заголовок", "Створити за зразком…",
                                     "Зберегти як зразок…", "Останні документи", "Вставити малюнок",
                                     "Копіювати конверт", "Параметри сторінки…", "Попередній перегляд…",
                                     "Експорт у PDF…", "Розсилка…", "Закрити"}));
  EXPECT_EQ(shown.blockThreeTips,
            (QStringList{"Підняти блок 3", "Вирівняти блок 3 праворуч", "Шрифт блоку 3"}));
  EXPECT_EQ(shown.dialogTitles, (QStringList{"Відкрити файл", "Зберегти файл", "Відкрити малюнок",
                                             "Експорт у PDF", "Дані для розсилки", "Шрифт"}));
  // The filters are not among the widgets' texts, so they are added to the search by hand.
  for (const QString& text : shown.everything + form.bsSkinOpenPictureDialog1->request().nameFilters)
    EXPECT_FALSE(HasRussianOnlyLetters(text)) << text.toStdString();
  EXPECT_EQ(RecoveryQuestion(Saved),
            (QStringList{
                QStringLiteral("Відновити незбережений конверт від %1?")
                    .arg(QLocale(QLocale::Ukrainian, QLocale::Ukraine).toString(Saved, QLocale::ShortFormat)),
                "Відновити", "Видалити", "Пізніше"}));
  // Qt's own texts, in its dialogs, from Qt's Ukrainian.
  EXPECT_NE(QFileDialog::tr("Folder"), QStringLiteral("Folder"));
}

// Run under LANG=ru_RU.UTF-8 and LANG=C.
TEST(TextsAsWritten, TheWindowShowsItsRussianAndItsEnglishDialogTitles) {
  // Only the program's part is checked, because the two runs differ in the other: ru_RU selects
  // Qt's Russian, the C locale selects nothing.
  EXPECT_TRUE(InstallTranslations(*QCoreApplication::instance()).program.isEmpty());
  TForm1 form;
  const ShownTexts shown = ShownTexts::Of(form);
  EXPECT_EQ(shown.captions, (QStringList{"Открыть", "Сохранить", "Рисунок", "Печать"}));
  EXPECT_EQ(shown.groups, (QStringList{"Заголовок", "Текст"}));
  // Restore, Minimise, Roll up and Close are English in the sources, unlike the other commands, so
  // without a translation the menu is mixed.
  EXPECT_EQ(shown.menu, (QStringList{"Restore", "Minimise", "Roll up", "Создать по образцу…",
                                     "Сохранить как образец…", "Последние документы", "Вставить рисунок",
                                     "Копировать конверт", "Параметры страницы…", "Предварительный просмотр…",
                                     "Экспорт в PDF…", "Рассылка…", "Close"}));
  EXPECT_EQ(shown.blockThreeTips,
            (QStringList{"Поднять блок 3", "Выровнять блок 3 по правому краю", "Шрифт блока 3"}));
  EXPECT_EQ(shown.editorName, QStringLiteral("Блок 3"));
  // Four of these titles are English in the sources too; the PDF and merge data dialogs have
  // Russian ones.
  EXPECT_EQ(shown.dialogTitles, (QStringList{"Open file", "Save file", "Open picture", "Экспорт в PDF",
                                             "Данные для рассылки", "Font"}));
}

}  // namespace
