// The print command through a real spooler: a private scheduler with two PDF
// queues, TovrellPDF (the default, the whole A4 page printable) and
// TovrellPDF2 (A4 with margins of 18 points left and right, 36 top and bottom).

#include "PrintTestSupport.h"

#include "DialogAnswers.h"
#include "ModalDialog.h"
#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"
#include "Printing.h"
#include "Unit2.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

using test_support::ControlOf;
using test_support::DialogAnswers;
using test_support::PressCancel;
using test_support::PressOk;

const QRectF A4FullPage(0, 0, 595, 842);
const QRectF A4WithMargins(18, 36, 595 - 36, 842 - 72);
// Fine enough that every row of the print image shows on the page.
constexpr int Dpi = 300;

class PrintThroughSpooler : public testing::Test {
protected:
  void SetUp() override {
    REQUIRE_SANDBOX();
    ASSERT_EQ(Sandbox().Queues.size(), 2);
    first = Sandbox().Queues[0];
    second = Sandbox().Queues[1];
    ASSERT_EQ(Sandbox().DefaultQueue, first);
  }

  static void Choose(QDialog& dialog, const QString& queue) {
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(queue, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << queue.toStdString() << " is not in the list";
    list->setCurrentItem(items.first());
  }

  static QString CurrentPrinter(QDialog& dialog) {
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    return list && list->currentItem() ? list->currentItem()->text() : QString();
  }

  // The printer the dialog has made current so far.
  static QPrinter& PrinterOf(QDialog& dialog) { return static_cast<TPrintSetupDialog&>(dialog).printer(); }

  const QString PrintSetup = QStringLiteral("bsSkinSmallPrintDialog1");
  DialogAnswers dialogs;
  QString first, second;
  QWidget window;
  TDocument doc = MakeTestDocument();
};

TEST_F(PrintThroughSpooler, PrintsTheEnvelopeOnTheDefaultPrinter) {
  const QStringList before = PdfsOf(first);
  const QImage expected = MakePrintImage(doc, {});
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print setup"));
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(CurrentPrinter(dialog), first);
    // The print image is already drawn: what changes now is not printed.
    doc.Blocks[1].Text.assign("");
    PressOk(dialog);
  });
  PrintEnvelope(&window, doc, {});
  EXPECT_EQ(dialogs.shown(PrintSetup), 1);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  const QStringList pdfs = WaitForNewPdfs(first, before);
  ASSERT_EQ(pdfs.size(), 1);
  const QImage page = RasterizePdf(pdfs.first(), Dpi);
  EXPECT_NEAR(page.width(), 2480, 1);
  EXPECT_NEAR(page.height(), 3508, 1);
  ExpectImageOnPage(page, Dpi, expected, EnvelopeOnPrintableArea(A4FullPage));
}

TEST_F(PrintThroughSpooler, APrinterChosenInTheListPrintsAndStaysCurrent) {
  const QStringList before = PdfsOf(second);
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    Choose(dialog, second);
    EXPECT_EQ(PrinterOf(dialog).printerName(), second) << "current at once";
    PressOk(dialog);
  });
  PrintEnvelope(&window, doc, {});
  const QStringList pdfs = WaitForNewPdfs(second, before);
  ASSERT_EQ(pdfs.size(), 1);
  // Anchored at the top left corner of the printable area, not of the paper.
  ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, MakePrintImage(doc, {}),
                    EnvelopeOnPrintableArea(A4WithMargins));

  // The next print command starts on the printer chosen before.
  QString current;
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    current = CurrentPrinter(dialog);
    PressCancel(dialog);
  });
  PrintEnvelope(&window, doc, {});
  EXPECT_EQ(current, second);
}

TEST_F(PrintThroughSpooler, CancelPrintsNothingAndPutsBackPrinterAndProperties) {
  const int jobsBefore = CompletedJobCount();
  const QStringList firstBefore = PdfsOf(first), secondBefore = PdfsOf(second);
  TPrintSetupDialog& dialog = PrintSetupDialogOf(&window);
  dialogs.on(QStringLiteral("printerProperties"), [](QDialog& properties) {
    test_support::Click(properties, "landscape");
    PressOk(properties);
  });
  dialogs.on(PrintSetup, [&](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog) << "the window's one dialog";
    Choose(shown, second);
    test_support::Click(shown, "propertiesButton");
    EXPECT_EQ(dialogs.shown(QStringLiteral("printerProperties")), 1);
    EXPECT_EQ(PrinterOf(shown).printerName(), second);
    EXPECT_EQ(PrinterOf(shown).pageLayout().orientation(), QPageLayout::Landscape);
    PressCancel(shown);
  });
  PrintEnvelope(&window, doc, {});

  EXPECT_EQ(dialog.printer().printerName(), first);
  EXPECT_EQ(dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
  EXPECT_EQ(WaitForNewPdfs(first, firstBefore), QStringList());
  EXPECT_EQ(WaitForNewPdfs(second, secondBefore), QStringList());
}

TEST_F(PrintThroughSpooler, WithoutAHandlerTheDialogRunsModally) {
  const tovrell::ModalHandlerScope noHandler{tovrell::ModalHandler()};
  const int jobsBefore = CompletedJobCount();
  QString shownTitle;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TPrintSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no modal print-setup dialog";
    shownTitle = dialog->windowTitle();
    PressCancel(*dialog);
  });
  PrintEnvelope(&window, doc, {});
  EXPECT_EQ(shownTitle, QStringLiteral("Print setup"));
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST_F(PrintThroughSpooler, APrinterRefusingJobsGivesTheSpoolersReason) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {second}), 0);
  struct Accept {
    QString queue;
    ~Accept() { QProcess::execute(QStringLiteral("cupsaccept"), {queue}); }
  } acceptAgain{second};

  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    Choose(dialog, second);
    PressOk(dialog);
  });
  try {
    PrintEnvelope(&window, doc, {});
    FAIL() << "a refused job was reported as printed";
  } catch (const EPrinter& e) {
    EXPECT_NE(std::string(e.what()).find("not accepting jobs"), std::string::npos) << e.what();
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintThroughSpooler, ThePrintButtonPrintsTheWindowsEnvelope) {
  QStringList errors;
  dialogs.collectErrors(errors);
  {
    TForm1 form;
    form.show();
    form.Document.Blocks = MakeTestDocument().Blocks;
    const QImage expected = MakePrintImage(form.Document, form.MemoLines());
    const QStringList before = PdfsOf(first);
    dialogs.on(PrintSetup, [&](QDialog& dialog) {
      EXPECT_EQ(dialog.parent(), &form);
      PressOk(dialog);
    });
    QTest::mouseClick(form.SpeedButton(64), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QStringList pdfs = WaitForNewPdfs(first, before);
    ASSERT_EQ(pdfs.size(), 1);
    ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, expected, EnvelopeOnPrintableArea(A4FullPage));
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(PrintThroughSpooler, TheCommandLinePrintsOnTheDefaultOrTheNamedPrinter) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QImage expected = MakePrintImage(doc, {});
  const struct {
    QStringList options;
    QString queue;
    QRectF printable;
  } cases[] = {
      {{}, first, A4FullPage},
      {{QStringLiteral("--printer"), second}, second, A4WithMargins},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue.toStdString());
    const QStringList before = PdfsOf(c.queue);
    const TCliRun run = RunCli(QStringList{QStringLiteral("print"), document} + c.options);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QStringList pdfs = WaitForNewPdfs(c.queue, before);
    ASSERT_EQ(pdfs.size(), 1);
    ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, expected, EnvelopeOnPrintableArea(c.printable));
  }
}

TEST_F(PrintThroughSpooler, TheCommandLineRefusesAnUnknownPrinter) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const int jobsBefore = CompletedJobCount();
  const TCliRun run = RunCli({QStringLiteral("print"), SaveTestDocument(folder.path()),
                              QStringLiteral("--printer"), QStringLiteral("NoSuchPrinter")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("Printer selected is not valid"))) << run.Errors.toStdString();
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

}  // namespace
