// The window menu's PDF export and mail merge, driven in the window as a
// user drives them: the merge dialog steps through the rows with the merged
// envelope in the preview, lists the rows that cannot be merged, and exports
// the others to one PDF, or nothing when the export is cancelled.

#include "WindowFixture.h"

#include "Cp1251Text.h"
#include "DocumentCodec.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "MailMergeDialog.h"
#include "PdfTools.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <map>

using namespace tovrell;
using test_support::ControlOf;
using test_support::PdfPageImage;
using test_support::PdfPages;
using test_support::PdfPageText;

namespace {

class MailMergeTest : public WindowTest {
 protected:
  QTemporaryDir dir;

  QString path(const QString& name) const { return dir.filePath(name); }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // Fields in two single-line blocks and in the memo, and a fixed line.
  void typeTemplate() {
    SetText(block(1), "{Name}");
    SetText(block(2), tovrell::ToCp1251(QStringLiteral("г. {City}")));
    SetText(block(3), "Fixed line");
    SetText(block(10), "Dear {Name},\r\n{Street}");
  }

  // The window's document with row `values` put in by hand: what the
  // preview must show for that row.
  TDocument mergedByHand(const QString& name, const QString& city, const QString& street) const {
    TDocument doc;
    doc.Blocks = form->Document.Blocks;
    SetText(doc.Blocks[1], tovrell::ToCp1251(name));
    SetText(doc.Blocks[2], tovrell::ToCp1251(QStringLiteral("г. ") + city));
    SetText(doc.Blocks[10], tovrell::ToCp1251(QStringLiteral("Dear %1,\r\n%2").arg(name, street)));
    return doc;
  }

  // The blocks as a file stores them, to compare every byte.
  static THeadBytes Stored(const TBlocks& blocks) { return EncodeDocumentHead(blocks, TPicture{}); }

  static QImage Rendered(const TDocument& doc) {
    return RenderEnvelope(doc, PreviewSurfaceSize, EnvelopeTextsOf(doc.Blocks))
        .convertToFormat(QImage::Format_RGB32);
  }

  // Runs the window menu's command `action` with `answer` working the
  // dialog it opens (the dialog named `dialogName`).
  void runCommand(const char* action, const QString& dialogName, test_support::DialogAnswers::Answer answer) {
    dialogs.on(dialogName, std::move(answer));
    const int shown = dialogs.shown(dialogName);
    auto* command = form->bsBusinessSkinForm1->windowMenu()->findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(command, nullptr) << action;
    command->trigger();
    EXPECT_EQ(dialogs.shown(dialogName), shown + 1);
  }

  // Opens `csv` in the merge dialog as typed into its data box, and waits
  // until every row is checked.
  static void OpenData(QDialog& dialog, const QString& csv) {
    auto* edit = ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(csv);
    QTest::keyClick(edit, Qt::Key_Return);
    auto& merge = static_cast<TMailMergeDialog&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return merge.dataChecked(); }, 30000))
        << ControlOf<QLabel>(dialog, QStringLiteral("dataStatus"))->text().toStdString();
  }

  static QStringList Items(QDialog& dialog, const char* list) {
    QStringList items;
    auto* widget = ControlOf<QListWidget>(dialog, QString::fromLatin1(list));
    for (int i = 0; widget && i < widget->count(); ++i) items << widget->item(i)->text();
    return items;
  }

  // Answers the PDF dialog with `name`, then the progress with `progress`.
  void answerExport(const QString& name, test_support::DialogAnswers::Answer progress) {
    dialogs.on(QStringLiteral("PdfDialog"),
               [name](QDialog& dialog) { EXPECT_TRUE(test_support::EnterFileName(dialog, name)); });
    dialogs.on(QStringLiteral("MergeProgress"), std::move(progress));
  }

  static void WaitToEnd(QDialog& progress) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !progress.isVisible(); }, 120000));
  }

  // The files the test left in its folder, but for `kept`.
  QStringList FilesBut(const QStringList& kept) const {
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : kept) files.removeAll(name);
    return files;
  }
};

const QByteArray FourRows =
    "\xEF\xBB\xBFName;City;Street\r\n"
    "Иванов;Москва;ул. Ленина, 1\r\n"
    "Petrov;Kazan;Main street\r\n"
    "\"Two\nlines\";Omsk;Lenina\r\n"
    "Wu;Tver;Side street\r\n";

TEST_F(MailMergeTest, StepsThroughTheRowsWithEachMergedEnvelopeInThePreviewAndLeavesTheDocumentAsItWas) {
  typeTemplate();
  const THeadBytes before = Stored(form->Document.Blocks);
  const QImage own = Rendered(form->Document);
  const QString csv = writeFile(QStringLiteral("people.csv"), FourRows);

  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, csv);
    EXPECT_EQ(Items(dialog, "columnList"), (QStringList{"{Name}", "{City}", "{Street}"}));
    EXPECT_TRUE(ControlOf<QLabel>(dialog, QStringLiteral("rowCount"))->text().contains(QLatin1String("4")));
    // The row with a line break for the one-line block 1 is named with its reason.
    const QStringList faults = Items(dialog, "faultList");
    ASSERT_EQ(faults.size(), 1);
    EXPECT_TRUE(faults[0].contains(QLatin1String("row 3"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[0].contains(QLatin1String("Name"))) << faults[0].toStdString();

    auto* row = ControlOf<QSpinBox>(dialog, QStringLiteral("rowBox"));
    auto* status = ControlOf<QLabel>(dialog, QStringLiteral("rowStatus"));
    ASSERT_EQ(row->value(), 1);
    EXPECT_TRUE(preview() == Rendered(mergedByHand("Иванов", "Москва", "ул. Ленина, 1")));
    test_support::Click(dialog, QStringLiteral("nextRowButton"));
    EXPECT_EQ(row->value(), 2);
    EXPECT_TRUE(preview() == Rendered(mergedByHand("Petrov", "Kazan", "Main street")));
    // A row that cannot be merged says why, and the preview shows the document.
    test_support::Click(dialog, QStringLiteral("nextRowButton"));
    EXPECT_TRUE(status->text().contains(QLatin1String("row 3"))) << status->text().toStdString();
    EXPECT_TRUE(preview() == own);
    row->setValue(4);
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(preview() == Rendered(mergedByHand("Wu", "Tver", "Side street")));
    // Back to the start reads the data again from its beginning.
    row->setValue(1);
    EXPECT_TRUE(preview() == Rendered(mergedByHand("Иванов", "Москва", "ул. Ленина, 1")));
    EXPECT_FALSE(ControlOf<QPushButton>(dialog, QStringLiteral("previousRowButton"))->isEnabled());
    EXPECT_TRUE(Stored(form->Document.Blocks) == before);
    test_support::Click(dialog, QStringLiteral("closeButton"));
  });
  EXPECT_TRUE(preview() == own);
  EXPECT_TRUE(Stored(form->Document.Blocks) == before);
  EXPECT_FALSE(form->History.CanUndo());
}

// Names the document's Windows-1251 cannot hold are still names to print:
// the preview and the export show them in their own script.
TEST_F(MailMergeTest, NamesInAnyScriptShowInThePreviewAndTheExport) {
  typeTemplate();
  const QStringList names{QStringLiteral("Zoë Müller"), QStringLiteral("Ζωή Παπαδοπούλου"),
                          QStringLiteral("Әйгерім Нұрланқызы")};
  const QString csv = writeFile(QStringLiteral("names.csv"),
                                ("Name;City;Street\r\n" + names[0] + ";Zürich;Straße 3\r\n" + names[1] +
                                 ";Αθήνα;Ερμού 15\r\n" + names[2] + ";Алматы;Абай даңғылы 44\r\n")
                                    .toUtf8());
  // What the preview must show for row 1: the window's blocks with the row's texts.
  TEnvelopeTexts texts = EnvelopeTextsOf(form->Document.Blocks);
  texts.lines[0] = names[0];
  texts.lines[1] = QStringLiteral("г. Zürich");
  texts.memo = QStringList{"Dear " + names[0] + ",", QStringLiteral("Straße 3")};
  TDocument doc;
  doc.Blocks = form->Document.Blocks;
  const QImage expected =
      RenderEnvelope(doc, PreviewSurfaceSize, texts).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(expected == Rendered(form->Document));

  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, csv);
    EXPECT_TRUE(Items(dialog, "faultList").isEmpty()) << Items(dialog, "faultList").join('\n').toStdString();
    EXPECT_TRUE(preview() == expected);
    answerExport(path(QStringLiteral("names")), WaitToEnd);
    test_support::Click(dialog, QStringLiteral("exportButton"));
    dialog.reject();
  });
  const QString pdf = path(QStringLiteral("names.pdf"));
  ASSERT_EQ(PdfPages(pdf), 3);
  for (int page = 1; page <= 3; ++page) {
    const QString text = PdfPageText(pdf, page);
    EXPECT_TRUE(text.contains(names[page - 1])) << text.toStdString();
  }
}

// A workbook's sheets are listed in the sheet box, the first one read; the
// one chosen is read instead. Text data's encoding and separator do not
// apply to it.
TEST_F(MailMergeTest, TheSheetBoxChoosesTheWorkbooksSheet) {
  SetText(block(1), "{Column}");
  const auto previewOf = [&](const char* value) {
    TDocument doc;
    doc.Blocks = form->Document.Blocks;
    TEnvelopeTexts texts = EnvelopeTextsOf(doc.Blocks);
    texts.lines[0] = QString::fromLatin1(value);
    return RenderEnvelope(doc, PreviewSurfaceSize, texts).convertToFormat(QImage::Format_RGB32);
  };
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, QStringLiteral(TOVRELL_FIXTURES "/sheets/sheets.xlsx"));
    auto* sheets = ControlOf<QComboBox>(dialog, QStringLiteral("sheetBox"));
    ASSERT_NE(sheets, nullptr);
    EXPECT_TRUE(sheets->isEnabled());
    QStringList names;
    for (int i = 0; i < sheets->count(); ++i) names << sheets->itemText(i);
    EXPECT_EQ(names, (QStringList{"Summary", "Адреса"}));
    EXPECT_FALSE(ControlOf<QComboBox>(dialog, QStringLiteral("encodingBox"))->isEnabled());
    EXPECT_EQ(Items(dialog, "columnList"), QStringList{"{Column}"});
    EXPECT_TRUE(preview() == previewOf("first"));
    sheets->setCurrentIndex(1);
    auto& merge = static_cast<TMailMergeDialog&>(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return merge.dataChecked(); }, 30000));
    EXPECT_TRUE(preview() == previewOf("second"));
    // Text data has no sheets, and its boxes apply again.
    OpenData(dialog, writeFile(QStringLiteral("plain.csv"), "Column\r\nthird\r\n"));
    EXPECT_FALSE(sheets->isEnabled());
    EXPECT_EQ(sheets->count(), 0);
    EXPECT_TRUE(ControlOf<QComboBox>(dialog, QStringLiteral("encodingBox"))->isEnabled());
    EXPECT_TRUE(preview() == previewOf("third"));
    dialog.reject();
  });
}

TEST_F(MailMergeTest, DataThatCannotBeMergedIsSaidInTheDialogAndNothingCanBeOutput) {
  typeTemplate();
  struct Case {
    const char* why;
    QByteArray csv;
    const char* said;
  };
  const Case cases[] = {
      {"a field names no column", "Name;Town;Street\r\nAnn;X;Y\r\n", "City"},
      {"no header row", "", "header"},
      {"a quoted field that never ends", "Name;City;Street\r\nAnn;\"X;Y\r\n", "quote"},
      {"every row fails", "Name;City;Street\r\n\"A\nB\";X;Y\r\n", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const QString csv = writeFile(QStringLiteral("bad%1.csv").arg(++n), c.csv);
    dialogs.on(QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
      auto* edit = ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"));
      edit->setText(csv);
      QTest::keyClick(edit, Qt::Key_Return);
      auto& merge = static_cast<TMailMergeDialog&>(dialog);
      auto* status = ControlOf<QLabel>(dialog, QStringLiteral("dataStatus"));
      EXPECT_TRUE(QTest::qWaitFor([&] { return merge.dataChecked() || !status->text().isEmpty(); }, 30000));
      EXPECT_TRUE(status->text().contains(QLatin1String(c.said), Qt::CaseInsensitive))
          << status->text().toStdString();
      // Printing and exporting say why there is nothing to put out.
      for (const char* button : {"exportButton", "printButton"}) {
        errors.clear();
        test_support::Click(dialog, QString::fromLatin1(button));
        EXPECT_EQ(errors, QStringList{c.why == std::string("every row fails")
                                          ? QStringLiteral("Ни одну строку данных нельзя объединить.")
                                          : QStringLiteral("Сначала выберите файл данных: по его строкам "
                                                           "делаются конверты.")})
            << button;
      }
      errors.clear();
      dialog.reject();
    });
    form->bsBusinessSkinForm1->windowMenu()
        ->findChild<QAction*>(QStringLiteral("MailMergeAction"))
        ->trigger();
  }
  EXPECT_EQ(dialogs.shown(QStringLiteral("MailMergeDialog")), n);
  EXPECT_EQ(dialogs.shown(QStringLiteral("PdfDialog")), 0);
}

// Opened again, the dialog has the last data file's columns at once, and it
// stands beside the window, whose preview it steps through.
TEST_F(MailMergeTest, ReopenedItShowsTheLastDataBesideTheWindow) {
  typeTemplate();
  const QString csv = writeFile(QStringLiteral("people.csv"), FourRows);
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, csv);
    dialog.reject();
  });
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    EXPECT_EQ(Items(dialog, "columnList"), (QStringList{"{Name}", "{City}", "{Street}"}));
    EXPECT_EQ(ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"))->text(), csv);
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<TMailMergeDialog&>(dialog).dataChecked(); }, 30000));
    const QWidget* preview = form->findChild<QWidget*>(QStringLiteral("bsSkinScrollBox1"));
    ASSERT_NE(preview, nullptr);
    const QRect shown(preview->mapToGlobal(QPoint(0, 0)), preview->size());
    EXPECT_FALSE(dialog.frameGeometry().intersects(shown))
        << "dialog at " << dialog.frameGeometry().x() << " to " << dialog.frameGeometry().right()
        << ", preview at " << shown.x() << " to " << shown.right();
    dialog.reject();
  });
}

// A file dropped on the dialog opens in it; the encoding and separator boxes
// read it again as they say.
TEST_F(MailMergeTest, ADroppedFileOpensAndTheBoxesSayHowItIsRead) {
  // UTF-8 without a byte-order mark, separated by semicolons.
  const QString csv = writeFile(QStringLiteral("people.csv"), "Имя;Город\r\nАнна;Тверь\r\n");
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(csv)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &drop);
    EXPECT_EQ(ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"))->text(), csv);
    EXPECT_EQ(Items(dialog, "columnList"), (QStringList{"{Имя}", "{Город}"}));

    auto* separator = ControlOf<QComboBox>(dialog, QStringLiteral("separatorBox"));
    separator->setCurrentIndex(separator->findData(static_cast<int>(',')));
    EXPECT_EQ(Items(dialog, "columnList"), QStringList{"{Имя;Город}"});
    separator->setCurrentIndex(0);
    auto* encoding = ControlOf<QComboBox>(dialog, QStringLiteral("encodingBox"));
    encoding->setCurrentIndex(encoding->findText(QStringLiteral("Windows-1251")));
    const QStringList asWindows1251 = Items(dialog, "columnList");
    EXPECT_EQ(asWindows1251.size(), 2);
    EXPECT_NE(asWindows1251.value(0), QStringLiteral("{Имя}"));
    dialog.reject();
  });
}

TEST_F(MailMergeTest, ExportsEveryRowThatMergesToOnePdfAndACancelledExportLeavesNothing) {
  typeTemplate();
  const QString csv = writeFile(QStringLiteral("people.csv"), FourRows);
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, csv);
    answerExport(path(QStringLiteral("letters")), WaitToEnd);
    test_support::Click(dialog, QStringLiteral("exportButton"));
    dialog.reject();
  });
  const QString pdf = path(QStringLiteral("letters.pdf"));
  ASSERT_EQ(PdfPages(pdf), 3);
  const QStringList names{"Иванов", "Petrov", "Wu"};
  for (int page = 1; page <= 3; ++page) {
    const QString text = PdfPageText(pdf, page);
    EXPECT_TRUE(text.contains(names[page - 1])) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Fixed line"))) << text.toStdString();
  }

  // Enough rows that the export is still running when Cancel is pressed.
  QByteArray many = "Name;City;Street\r\n";
  for (int i = 1; i <= 5000; ++i) many += QStringLiteral("Person %1;Town;Street %1\r\n").arg(i).toUtf8();
  const QString manyCsv = writeFile(QStringLiteral("many.csv"), many);
  bool cancelledEarly = false;
  runCommand("MailMergeAction", QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
    OpenData(dialog, manyCsv);
    answerExport(path(QStringLiteral("cancelled.pdf")), [&](QDialog& progress) {
      cancelledEarly = static_cast<QProgressDialog&>(progress).value() < 5000;
      test_support::PressCancel(progress);
    });
    test_support::Click(dialog, QStringLiteral("exportButton"));
    // The dialog is still there to use after the cancel.
    EXPECT_TRUE(ControlOf<QPushButton>(dialog, QStringLiteral("exportButton"))->isEnabled());
    dialog.reject();
  });
  EXPECT_TRUE(cancelledEarly);
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("cancelled.pdf"))));
  EXPECT_EQ(FilesBut({"people.csv", "letters.pdf", "many.csv"}), QStringList());
}

TEST_F(MailMergeTest, ExportPdfWritesTheEnvelopeWithItsTextsAsTheCommandLineDoes) {
  typeTemplate();
  const TPicture picture = test_support::NoisePicture(53, 41);
  form->Document.Picture = picture;
  form->Document.PictureLoaded = true;
  const QString doc = path(QStringLiteral("envelope.tvl"));
  form->WriteDocument(doc);
  runCommand("ExportPdfAction", QStringLiteral("PdfDialog"), [&](QDialog& dialog) {
    EXPECT_TRUE(test_support::EnterFileName(dialog, path(QStringLiteral("envelope"))));
  });
  const QString pdf = path(QStringLiteral("envelope.pdf"));
  ASSERT_EQ(PdfPages(pdf), 1);
  EXPECT_TRUE(PdfPageText(pdf, 1).contains(QLatin1String("{Name}")));
  test_support::ExpectOnlyThePicture(pdf, PictureAsImage(picture).convertToFormat(QImage::Format_RGB32),
                                     path(QStringLiteral("image")));
  EXPECT_EQ(test_support::PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("envelope"));
  // Without a printer to take the paper from, the page is the command line's A4.
  const QString cliPdf = path(QStringLiteral("cli.pdf"));
  QProcess cli;
  cli.start(QStringLiteral(TOVRELL_CLI), {QStringLiteral("render"), doc, cliPdf, QStringLiteral("--vector")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  EXPECT_TRUE(PdfPageImage(pdf, 1, path(QStringLiteral("window"))) ==
              PdfPageImage(cliPdf, 1, path(QStringLiteral("cli"))));
  // Same mode as any new file the program writes.
  EXPECT_EQ(QFile::permissions(pdf), QFile::permissions(doc));

  // A folder that is not there: the error names the file and the reason.
  runCommand("ExportPdfAction", QStringLiteral("PdfDialog"), [&](QDialog& dialog) {
    EXPECT_TRUE(test_support::EnterFileName(dialog, path(QStringLiteral("gone/envelope.pdf"))));
  });
  EXPECT_EQ(errors, QStringList{QStringLiteral("cannot write %1: Invalid filename.")
                                    .arg(path(QStringLiteral("gone/envelope.pdf")))});
  errors.clear();
}

}  // namespace
