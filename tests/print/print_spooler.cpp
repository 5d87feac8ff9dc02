// The print command through a real spooler: a private scheduler with two PDF
// queues, TovrellPDF (the default, the whole A4 page printable) and
// TovrellPDF2 (A4 with margins of 18 points left and right, 36 top and bottom).

#include "PrintTestSupport.h"

#include "DialogAnswers.h"
#include "Envelope.h"
#include "ErrorBox.h"
#include "MailMergeDialog.h"
#include "ModalDialog.h"
#include "PdfTools.h"
#include "PrintEnvelope.h"
#include "PrintSettings.h"
#include "PrintSetupDialog.h"
#include "Errors.h"
#include "Printing.h"
#include "Unit2.h"
#include "DocumentFile.h"
#include "PageJob.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QPrinter>

#include <algorithm>
#include <functional>

using namespace tovrell;

namespace {

using test_support::ControlOf;
using test_support::DialogAnswers;
using test_support::PressCancel;
using test_support::PressOk;

// Page areas are in PDF points, 72 to the inch, measured from the top left corner of the paper.
// QRectF takes a width and a height, not a second corner.
const QRectF A4FullPage(0, 0, 595, 842);
// Both margins come off each dimension: 595 - 18 - 18 = 559 points wide and 842 - 36 - 36 = 770
// high, starting at (18, 36).
const QRectF A4WithMargins(18, 36, 595 - 36, 842 - 72);
// Fine enough that every row of the print image shows on the page.
constexpr int Dpi = 300;

// Shared ground of the tests: two known queues, a window that owns a print-setup dialog, scripted
// dialog answers and a test document. googletest builds a new fixture object for each test, so
// changes to `doc` or `window` end with the test. What is set in the spooler itself outlives the
// object, which is why tests that change a queue undo it in a destructor.
class PrintThroughSpooler : public testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so the tests use `first` and
  // `second` without checking them again.
  void SetUp() override {
    REQUIRE_SANDBOX();
    // The order of the queues matters: `first` has to be the default and the one without margins,
    // because the tests pair it with A4FullPage and `second` with A4WithMargins.
    ASSERT_EQ(Sandbox().Queues.size(), 2);
    first = Sandbox().Queues[0];
    second = Sandbox().Queues[1];
    ASSERT_EQ(Sandbox().DefaultQueue, first);
    // Each test starts as a first run: nothing set up by an earlier one.
    ForgetPrintSetup();
  }

  // Selects a queue as a user would, by its row in the list. The assertions return from this
  // helper only, so after a failure the calling handler still goes on to its next line.
  static void Choose(QDialog& dialog, const QString& queue) {
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    ASSERT_NE(list, nullptr);
    // The match has to be exact: TovrellPDF is also the beginning of TovrellPDF2, so a search by
    // prefix or substring would find two rows for the first queue.
    const auto items = list->findItems(queue, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << queue.toStdString() << " is not in the list";
    list->setCurrentItem(items.first());
  }

  // Gives an empty string when the list is missing or has no current row, so a comparison with a
  // queue name fails instead of dereferencing null.
  static QString CurrentPrinter(QDialog& dialog) {
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    return list && list->currentItem() ? list->currentItem()->text() : QString();
  }

  // The printer the dialog has made current so far.
  static QPrinter& PrinterOf(QDialog& dialog) { return static_cast<TPrintSetupDialog&>(dialog).printer(); }

  // The key under which handlers for the print-setup dialog are registered and its showings are
  // counted.
  const QString PrintSetup = QStringLiteral("bsSkinSmallPrintDialog1");
  // Answers dialogs by name while a print command is running. A handler has to be registered
  // before the command that opens its dialog, and a test registers again under the same name to
  // answer the next showing differently.
  DialogAnswers dialogs;
  QString first, second;
  QWidget window;
  TDocument doc = MakeTestDocument();
};

TEST_F(PrintThroughSpooler, PrintsTheEnvelopeOnTheDefaultPrinter) {
  // WaitForNewPdfs tells new output from old by this list, so it has to be taken before the print
  // command. PDFs of earlier tests may still be in the queue's folder.
  const QStringList before = PdfsOf(first);
  // Drawn before the command runs, because the handler below empties a block of the same document.
  const QImage expected = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Print setup"));
    auto* list = ControlOf<QListWidget>(dialog, "printerList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(CurrentPrinter(dialog), first);
    // The print image is already drawn: what changes now is not printed.
    doc.Blocks[1].Text.assign("");
    // PrintEnvelope continues after this handler returns, so the document is printed after its
    // block was emptied. The page must nevertheless match `expected`.
    PressOk(dialog);
  });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
  EXPECT_EQ(dialogs.shown(PrintSetup), 1);
  // A null override cursor means that every override cursor set during the command was taken back.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  const QStringList pdfs = WaitForNewPdfs(first, before);
  ASSERT_EQ(pdfs.size(), 1);
  const QImage page = RasterizePdf(pdfs.first(), Dpi);
  // A4 is 210 by 297 mm; at 300 dots per inch that is 210 / 25.4 * 300 = 2480.3 by 3507.9 pixels.
  // The tolerance of one pixel covers rounding to whole points: 595 points give 2479.2.
  EXPECT_NEAR(page.width(), 2480, 1);
  EXPECT_NEAR(page.height(), 3508, 1);
  ExpectImageOnPage(page, Dpi, expected, EnvelopeOnPrintableArea(A4FullPage));
}

// Runs two print commands on the same window. The second is cancelled, since it is there just to
// see which printer the dialog starts with.
TEST_F(PrintThroughSpooler, APrinterChosenInTheListPrintsAndStaysCurrent) {
  const QStringList before = PdfsOf(second);
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    Choose(dialog, second);
    // Selecting the row already switches the printer, before OK is pressed. The cancel test
    // depends on the same behaviour: there is something to put back.
    EXPECT_EQ(PrinterOf(dialog).printerName(), second) << "current at once";
    PressOk(dialog);
  });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
  const QStringList pdfs = WaitForNewPdfs(second, before);
  ASSERT_EQ(pdfs.size(), 1);
  // Anchored at the top left corner of the printable area, not of the paper.
  ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi,
                    RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks)),
                    EnvelopeOnPrintableArea(A4WithMargins));

  // The next print command starts on the printer chosen before.
  QString current;
  // Takes the place of the first answer, which would choose `second` again and hide what the
  // dialog started with.
  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    current = CurrentPrinter(dialog);
    PressCancel(dialog);
  });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
  // `current` stays empty if the dialog does not open a second time, so this also fails when no
  // dialog was shown.
  EXPECT_EQ(current, second);
}

// Changes both the printer and its orientation in the dialog, then cancels. The state is checked
// twice: inside the handler, to prove the changes took effect, and after the command, to prove
// they were undone. Without the first check, a dialog that ignored the changes would pass.
TEST_F(PrintThroughSpooler, CancelPrintsNothingAndPutsBackPrinterAndProperties) {
  const int jobsBefore = CompletedJobCount();
  const QStringList firstBefore = PdfsOf(first), secondBefore = PdfsOf(second);
  // Fetched before the command so that the handler can compare identities, and so that the printer
  // can still be read once the dialog has closed.
  TPrintSetupDialog& dialog = PrintSetupDialogOf(&window);
  // This dialog opens from within the print-setup handler. Its OK passes landscape on to the setup
  // dialog, whose later Cancel has to undo it all the same.
  dialogs.on(QStringLiteral("printerProperties"), [](QDialog& properties) {
    test_support::Click(properties, "landscape");
    PressOk(properties);
  });
  dialogs.on(PrintSetup, [&](QDialog& shown) {
    EXPECT_EQ(&shown, &dialog) << "the window's one dialog";
    Choose(shown, second);
    test_support::Click(shown, "propertiesButton");
    // The count can be checked straight after the click because the properties dialog has been
    // opened, answered and closed by the time Click returns.
    EXPECT_EQ(dialogs.shown(QStringLiteral("printerProperties")), 1);
    EXPECT_EQ(PrinterOf(shown).printerName(), second);
    EXPECT_EQ(PrinterOf(shown).pageLayout().orientation(), QPageLayout::Landscape);
    PressCancel(shown);
  });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));

  // Reads the dialog's printer after the cancelled command: the name is back to the default queue
  // and the page back to portrait.
  EXPECT_EQ(dialog.printer().printerName(), first);
  EXPECT_EQ(dialog.printer().pageLayout().orientation(), QPageLayout::Portrait);
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
  // Both queues are checked, since a job could have gone to the printer chosen in the dialog or to
  // the one put back.
  EXPECT_EQ(WaitForNewPdfs(first, firstBefore), QStringList());
  EXPECT_EQ(WaitForNewPdfs(second, secondBefore), QStringList());
}

TEST_F(PrintThroughSpooler, WithoutAHandlerTheDialogRunsModally) {
  // An empty handler for the length of this test, so the dialog is run by its own modal event loop
  // and not answered through `dialogs`.
  const tovrell::ModalHandlerScope noHandler{tovrell::ModalHandler()};
  const int jobsBefore = CompletedJobCount();
  QString shownTitle;
  // Has to be queued before PrintEnvelope, which does not return while the dialog is open. The
  // timer fires inside the dialog's event loop, finds the active modal widget and cancels it;
  // without it nothing would close the dialog.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<TPrintSetupDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no modal print-setup dialog";
    shownTitle = dialog->windowTitle();
    PressCancel(*dialog);
  });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
  // The title was stored by the timer's callback, so an empty string here means that the callback
  // found no print-setup dialog.
  EXPECT_EQ(shownTitle, QStringLiteral("Print setup"));
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST_F(PrintThroughSpooler, APrinterRefusingJobsGivesTheSpoolersReason) {
  // The queue stays in the printer list and can be chosen; the spooler turns down the job when it
  // is submitted.
  ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {second}), 0);
  // Reopens the queue in a destructor, so it also happens when the test leaves early through a
  // failed assertion or an unexpected exception. A queue left closed would refuse the jobs of
  // later tests.
  struct Accept {
    QString queue;
    ~Accept() { QProcess::execute(QStringLiteral("cupsaccept"), {queue}); }
  } acceptAgain{second};

  dialogs.on(PrintSetup, [&](QDialog& dialog) {
    Choose(dialog, second);
    PressOk(dialog);
  });
  // The dialog is accepted as usual, so the refusal comes after it, as an exception out of
  // PrintEnvelope that carries the spooler's text.
  try {
    PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
    FAIL() << "a refused job was reported as printed";
  } catch (const EPrinter& e) {
    EXPECT_NE(std::string(e.what()).find("not accepting jobs"), std::string::npos) << e.what();
  }
  // The cursor has to be restored on the way out through the exception too, not just after a
  // successful print.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(PrintThroughSpooler, ThePrintButtonPrintsTheWindowsEnvelope) {
  QStringList errors;
  // Errors the program reports go into this list, which has to be empty at the end of the test.
  dialogs.collectErrors(errors);
  {
    // The form lives in an inner block, so it is destroyed before `errors` is checked and an error
    // reported while it closes counts as well.
    TForm1 form;
    form.show();
    form.Document.Blocks = MakeTestDocument().Blocks;
    // Uses the texts the form itself supplies, and is drawn from the form's document before the
    // button is clicked.
    const QImage expected = RenderEnvelope(form.Document, PrintSurfaceSize, form.Texts());
    const QStringList before = PdfsOf(first);
    dialogs.on(PrintSetup, [&](QDialog& dialog) {
      // The dialog belongs to the form whose button was clicked, not to the fixture's `window`.
      EXPECT_EQ(dialog.parent(), &form);
      PressOk(dialog);
    });
    // The click runs the whole command, dialog included, before it returns, so the cursor can be
    // checked on the next line.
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
  const QImage expected = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  // Each case names the queue that must receive the job and the area its page is measured against.
  // Without options the tool has to pick the default queue; with --printer, the named one.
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
    // Taken anew in each round, for the queue that this round prints on.
    const QStringList before = PdfsOf(c.queue);
    const TCliRun run = RunCli(QStringList{QStringLiteral("print"), document} + c.options);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QStringList pdfs = WaitForNewPdfs(c.queue, before);
    ASSERT_EQ(pdfs.size(), 1);
    ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, expected, EnvelopeOnPrintableArea(c.printable));
  }
}

// A merge prints all its rows as one job, a page per row, each page as the
// print command prints one envelope.
TEST_F(PrintThroughSpooler, TheCommandLinesMergePrintsEveryRowInOneJob) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  QFile data(folder.filePath(QStringLiteral("rows.csv")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  // A header and three data rows make three pages. The expected image is drawn from the document
  // as it stands, so the values of this column must not show on the page.
  data.write("Unused\none\ntwo\nthree\n");
  // Closing writes out the buffered rows before the tool, a separate process, opens the file.
  data.close();
  const QImage expected = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  const QStringList before = PdfsOf(second);
  const int jobsBefore = CompletedJobCount();
  const TCliRun run = RunCli({QStringLiteral("merge"), document, data.fileName(), QStringLiteral("--print"),
                              QStringLiteral("--printer"), second});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
  const QStringList pdfs = WaitForNewPdfs(second, before);
  ASSERT_EQ(pdfs.size(), 1);
  // One new PDF and one more completed job together rule out a job for each row.
  EXPECT_EQ(CompletedJobCount(), jobsBefore + 1);
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdfs.first()});
  ASSERT_TRUE(info.waitForFinished(60'000));
  // The line break in the pattern ends the number, so "Pages: 3" matches while "Pages: 30" does
  // not.
  EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput())
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
  ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, expected, EnvelopeOnPrintableArea(A4WithMargins));
}

// The window's mail merge prints every row as one job on the printer chosen
// for it, each page as the print button prints that row's envelope, and its
// export shows the same page as a PDF.
TEST_F(PrintThroughSpooler, TheMergeDialogPrintsEveryRowInOneJobAndExportsThePrintersPage) {
  QStringList errors;
  dialogs.collectErrors(errors);
  QTemporaryDir folder;
  QFile data(folder.filePath(QStringLiteral("rows.csv")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.write("Name\nAnn\nBob\nCid\n");
  data.close();
  const QString exported = folder.filePath(QStringLiteral("rows.pdf"));
  {
    TForm1 form;
    form.show();
    form.Document.Blocks = MakeTestDocument().Blocks;
    // The second block becomes a placeholder for the Name column, so every page has a text of its
    // own.
    SetText(form.Document.Blocks[1], "{Name}");
    // The first row's envelope is built by hand, with "Ann" in place of {Name}, so the expected
    // image does not depend on the merge code it checks.
    TDocument firstRow;
    firstRow.Blocks = form.Document.Blocks;
    SetText(firstRow.Blocks[1], "Ann");
    const QImage expected = RenderEnvelope(firstRow, PrintSurfaceSize, EnvelopeTextsOf(firstRow.Blocks));
    const QStringList before = PdfsOf(second);
    const int jobsBefore = CompletedJobCount();
    dialogs.on(PrintSetup, [&](QDialog& dialog) {
      Choose(dialog, second);
      PressOk(dialog);
    });
    // Waits until the progress dialog has hidden itself, for at most 120 seconds. qWaitFor keeps
    // processing events meanwhile, which lets the merge go on.
    dialogs.on(QStringLiteral("MergeProgress"), [](QDialog& progress) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !progress.isVisible(); }, 120'000));
    });
    dialogs.on(QStringLiteral("PdfDialog"),
               [&](QDialog& dialog) { EXPECT_TRUE(test_support::EnterFileName(dialog, exported)); });
    // Drives the merge from inside its dialog. The handlers for the dialogs opened from here,
    // namely print setup, progress and the file name, have to be registered before ShowMailMerge
    // is called.
    dialogs.on(QStringLiteral("MailMergeDialog"), [&](QDialog& dialog) {
      auto* edit = ControlOf<QLineEdit>(dialog, QStringLiteral("dataFileEdit"));
      ASSERT_NE(edit, nullptr);
      edit->setText(data.fileName());
      // Return makes the dialog take over the file name. The check of the data then needs the
      // event loop, so the buttons are not clicked until dataChecked() is true.
      QTest::keyClick(edit, Qt::Key_Return);
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return static_cast<TMailMergeDialog&>(dialog).dataChecked(); }, 30'000));
      // Printing comes first because its setup dialog chooses `second`. The export after it is
      // expected to use that printer's page, margins included.
      test_support::Click(dialog, QStringLiteral("printButton"));
      test_support::Click(dialog, QStringLiteral("exportButton"));
      // Ends the dialog so that ShowMailMerge returns; neither button closes it for the test.
      dialog.accept();
    });
    form.ShowMailMerge();
    const QStringList pdfs = WaitForNewPdfs(second, before);
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_EQ(CompletedJobCount(), jobsBefore + 1);
    EXPECT_EQ(test_support::PdfPages(pdfs.first()), 3);
    ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi, expected, EnvelopeOnPrintableArea(A4WithMargins));
    ASSERT_EQ(test_support::PdfPages(exported), 3);
    // The export went to a file and not to a queue, yet the envelope has to sit inside the margins
    // of the second printer.
    ExpectImageOnPage(RasterizePdf(exported, Dpi), Dpi, expected, EnvelopeOnPrintableArea(A4WithMargins));
  }
  EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

// An unknown name has to end in an error and no job. Falling back to the default printer would
// raise the job count.
TEST_F(PrintThroughSpooler, TheCommandLineRefusesAnUnknownPrinter) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const int jobsBefore = CompletedJobCount();
  const TCliRun run = RunCli({QStringLiteral("print"), SaveTestDocument(folder.path()),
                              QStringLiteral("--printer"), QStringLiteral("NoSuchPrinter")});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("Printer selected is not valid")))
      << run.Errors.toStdString();
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST_F(PrintThroughSpooler, APrintUnderAFileSizeLimitIsCompleteOrAnError) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QStringList before = PdfsOf(first);
  // Far smaller than the page: a spool file written on the way would be cut.
  const TCliRun run = RunCli({QStringLiteral("print"), document}, 1024);
  // Success is required here although the test's name would also allow an error: under the limit
  // the tool still has to hand over the whole page.
  ASSERT_EQ(run.ExitCode, 0) << "nothing of the print is a file of the tool's own: "
                             << run.Errors.toStdString();
  const QStringList pdfs = WaitForNewPdfs(first, before);
  ASSERT_EQ(pdfs.size(), 1);
  ExpectImageOnPage(RasterizePdf(pdfs.first(), Dpi), Dpi,
                    RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks)),
                    EnvelopeOnPrintableArea(A4FullPage));
}

// The envelope as large as the printable area `printablePt` allows, at its top
// left corner.
QRectF EnvelopeFittedTo(const QRectF& printablePt) {
  // Takes the smaller of the two ratios, so the envelope keeps its proportions and fits in both
  // directions. For example, a surface of 1000 by 500 in an area of 276 by 552 points gives
  // min(0.276, 1.104) = 0.276, an envelope of 276 by 138 points. The space left over stays at the
  // right or at the bottom.
  const QSizeF envelope(PrintSurfaceSize);
  const double scale =
      std::min(printablePt.width() / envelope.width(), printablePt.height() / envelope.height());
  return {printablePt.topLeft(), envelope * scale};
}

// The first queue set up with other paper than A4 while it lives: the queue's
// own default, or the user's CUPS options.
class OtherPaper {
 public:
  // QueueDefault changes the queue in the spooler through lpadmin; UserOptions leaves the queue
  // alone and writes the lpoptions file under HOME.
  enum Where { QueueDefault, UserOptions };
  OtherPaper(const QString& queue, Where where, const QString& paper)
      : queue_(queue), options_(qEnvironmentVariable("HOME") + QStringLiteral("/.cups/lpoptions")) {
    // Failures are recorded with EXPECT, so the object is still built and its destructor puts the
    // paper back.
    if (where == QueueDefault) {
      EXPECT_EQ(
          QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                        QStringLiteral("PageSize=") + paper}),
          0);
      return;
    }
    // The .cups folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(QFileInfo(options_).absolutePath());
    // WriteOnly empties an existing file, so the line below becomes its whole content. The file is
    // closed at the end of the constructor, which puts the options on disk before anything prints.
    QFile file(options_);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // As `lpoptions -o PageSize=...` writes it for the default queue.
    file.write(QStringLiteral("Default %1 PageSize=%2\n").arg(queue, paper).toUtf8());
  }
  // Undoes both kinds of setup whichever was used: removing a file that is not there does nothing,
  // and setting A4 on a queue that already has it changes nothing.
  ~OtherPaper() {
    QFile::remove(options_);
    QProcess::execute(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), queue_, QStringLiteral("-o"), QStringLiteral("PageSize=A4")});
  }

 private:
  QString queue_, options_;
};

TEST_F(PrintThroughSpooler, APrintIsOnThePaperThePrinterIsSetUpWithInEitherQuality) {
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QImage expected = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  // Page sizes in points. At 300 dots per inch EnvDL becomes 312 * 300 / 72 = 1300 by 2600 pixels,
  // and A5 about 1754 by 2479.
  const struct {
    OtherPaper::Where where;
    const char* paper;
    QSizeF pagePt;
  } cases[] = {
      {OtherPaper::QueueDefault, "EnvDL", {312, 624}},
      {OtherPaper::UserOptions, "A5", {421, 595}},  // A5 as the queue's PPD rounds it
  };
  for (const TPrintQuality quality : {TPrintQuality::ExactPixels, TPrintQuality::Sharp})
    for (const auto& c : cases) {
      SCOPED_TRACE(quality == TPrintQuality::Sharp ? "sharp" : "exact pixels");
      SCOPED_TRACE(c.paper);
      // Set up before either print command of the round and undone at its end, so the next round
      // starts from A4 again.
      const OtherPaper paper(first, c.where, QString::fromLatin1(c.paper));
      // Shared by the command line and the window, so both are held to the same size and position.
      // An assertion that fails in here leaves just this lambda, and the round goes on.
      const auto expectPage = [&](const QStringList& pdfs) {
        ASSERT_EQ(pdfs.size(), 1);
        const QImage page = RasterizePdf(pdfs.first(), Dpi);
        EXPECT_NEAR(page.width(), c.pagePt.width() * Dpi / 72, 2);
        EXPECT_NEAR(page.height(), c.pagePt.height() * Dpi / 72, 2);
        // The first queue has no margins on these papers either, so the printable area is the
        // whole page.
        ExpectImageOnPage(page, Dpi, expected, EnvelopeFittedTo(QRectF(QPointF(0, 0), c.pagePt)));
      };

      // Tests without the tool still cover the window's print command, which is why this is a
      // condition here and not REQUIRE_CLI for the whole test.
      if (HaveCli()) {
        SCOPED_TRACE("the command line");
        const QStringList before = PdfsOf(first);
        QStringList args{QStringLiteral("print"), document};
        if (quality == TPrintQuality::Sharp) args << QStringLiteral("--sharp");
        const TCliRun run = RunCli(args);
        ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
        expectPage(WaitForNewPdfs(first, before));
      }

      SCOPED_TRACE("the window's print command");
      // A second list is needed: measured against the earlier one, the PDF from the command line
      // would count as new and there would be two.
      const QStringList before = PdfsOf(first);
      QWidget printWindow;  // a print-setup dialog of its own, first used now
      // The quality is set on the dialog beforehand, because the handler does nothing but press
      // OK.
      PrintSetupDialogOf(&printWindow).setQuality(quality);
      dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
      PrintEnvelope(&printWindow, doc, EnvelopeTextsOf(doc.Blocks));
      expectPage(WaitForNewPdfs(first, before));
    }
}

TEST_F(PrintThroughSpooler, APrinterChosenInTheListBringsItsOwnPaperInEitherQuality) {
  // Stays in force for both qualities. The dialog starts on the first queue with A4, so the
  // envelope paper can come only from choosing the second.
  const OtherPaper paper(second, OtherPaper::QueueDefault, QStringLiteral("EnvDL"));
  for (const TPrintQuality quality : {TPrintQuality::ExactPixels, TPrintQuality::Sharp}) {
    SCOPED_TRACE(quality == TPrintQuality::Sharp ? "sharp" : "exact pixels");
    const QStringList before = PdfsOf(second);
    // Both rounds use the same window and thus the same dialog. In the second round `second` is
    // already current, and choosing it again has to give the same paper.
    PrintSetupDialogOf(&window).setQuality(quality);
    dialogs.on(PrintSetup, [&](QDialog& dialog) {
      Choose(dialog, second);
      PressOk(dialog);
    });
    PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
    const QStringList pdfs = WaitForNewPdfs(second, before);
    ASSERT_EQ(pdfs.size(), 1);
    const QImage page = RasterizePdf(pdfs.first(), Dpi);
    // The paper is 1300 by 2600 pixels. Inside the margins 312 - 36 = 276 by 624 - 72 = 552 points
    // are left for the envelope.
    EXPECT_NEAR(page.width(), 312 * Dpi / 72, 2);
    EXPECT_NEAR(page.height(), 624 * Dpi / 72, 2);
    // The second queue keeps its margins on every paper.
    ExpectImageOnPage(page, Dpi, RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks)),
                      EnvelopeFittedTo(QRectF(18, 36, 312 - 36, 624 - 72)));
  }
}

// Writes the document with its picture and returns the path, so a call can stand where the path is
// needed. encodeName turns the path into the file system's own encoding for std::filesystem.
QString SaveDocument(const QString& path, const TDocument& doc) {
  WriteDocumentFile(std::filesystem::path(QFile::encodeName(path).toStdString()), doc.Blocks, doc.Picture);
  return path;
}

// What a sharp print sends the spooler is the PDF an export writes: the
// picture once and without loss, the texts as text in embedded fonts, and
// the printer's own PDF still has the picture's every pixel.
TEST_F(PrintThroughSpooler, ASharpPrintSendsThePictureOnceWithoutLossAndItsTextsAsText) {
  QTemporaryDir folder;
  // Noise shows any loss: lossy compression or resampling would change pixels that a plain area
  // might keep.
  doc.Picture = test_support::NoisePicture(97, 61);
  doc.PictureLoaded = true;
  // QImage's comparison takes the pixel format into account as well as the pixels, so the
  // reference is brought to one fixed format.
  const QImage picture = PictureAsImage(doc.Picture).convertToFormat(QImage::Format_RGB32);
  const QString document = SaveDocument(folder.filePath(QStringLiteral("letter.tvl")), doc);
  QFile data(folder.filePath(QStringLiteral("rows.csv")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  // Two data rows, hence the two pages expected of the merge case.
  data.write("Unused\none\ntwo\n");
  data.close();
  // Three ways to the spooler, held to the same checks. The lambdas work on the test's own
  // variables by reference, and an assertion that fails inside one ends that lambda only.
  const struct {
    const char* what;
    std::function<void()> print;
    int pages;
  } cases[] = {
      {"the window's print",
       [&] {
         PrintSetupDialogOf(&window).setQuality(TPrintQuality::Sharp);
         dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
         // The last argument is the job's title. The command line is given none, and its title is
         // expected to be "letter" too, as in the file name letter.tvl.
         PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks), QStringLiteral("letter"));
       },
       1},
      {"print --sharp",
       [&] {
         const TCliRun run = RunCli({QStringLiteral("print"), document, QStringLiteral("--sharp")});
         ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
       },
       1},
      {"merge --print",
       [&] {
         // The merge is given no --sharp, yet its output has to pass the same checks as the sharp
         // prints.
         const TCliRun run =
             RunCli({QStringLiteral("merge"), document, data.fileName(), QStringLiteral("--print")});
         ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without the tool just the window's case remains.
    if (!HaveCli() && std::string(c.what) != "the window's print") continue;
    const QStringList before = PdfsOf(first);
    c.print();
    // Waiting for the finished PDF comes before asking for the last spooled document, so that
    // document is the one of this round.
    const QStringList pdfs = WaitForNewPdfs(first, before);
    ASSERT_EQ(pdfs.size(), 1);
    // `sent` is what the spooler received, while `pdfs` holds what the printer made of it. The
    // checks on text, fonts and title apply to the former.
    const QString sent = LastSpooledDocument();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(test_support::PdfPages(sent), c.pages);
    test_support::ExpectOnlyThePicture(sent, picture, folder.filePath(QStringLiteral("sent")));
    EXPECT_TRUE(test_support::PdfPageText(sent, 1).contains(QStringLiteral("TOVRELL")));
    test_support::ExpectFontsEmbeddedWithUnicode(sent);
    EXPECT_EQ(test_support::PdfInfo(sent, QStringLiteral("Title")), QStringLiteral("letter"));
    // What the printer made of it still holds the picture's pixels.
    const QList<QImage> printed =
        test_support::PdfImagePixels(pdfs.first(), folder.filePath(QStringLiteral("printed")));
    // One image is expected for the merge as well: its two pages share a single copy of the
    // picture.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first() == picture);
  }
}

// What reaches the paper from a sharp print is what an export of the same
// page shows, seen as fine as a good printer prints.
TEST_F(PrintThroughSpooler, ASharpPrintAndAnExportLookTheSameAt600DotsPerInch) {
  QTemporaryDir folder;
  doc.Picture.Width = 40;
  doc.Picture.Height = 30;
  // Fills the picture row by row with three bytes a pixel, 40 * 30 * 3 = 3600 in all. The largest
  // values, 39 * 6 = 234 and 29 * 8 = 232, still fit in a byte.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      doc.Picture.Pixels.insert(doc.Picture.Pixels.end(),
                                {static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 8), 200});
  doc.PictureLoaded = true;
  // A text of two lines brings line spacing into the comparison.
  SetText(doc.Blocks[10], "First line\r\nSecond line");
  const QStringList before = PdfsOf(first);
  PrintSetupDialogOf(&window).setQuality(TPrintQuality::Sharp);
  dialogs.on(PrintSetup, [](QDialog& dialog) { PressOk(dialog); });
  PrintEnvelope(&window, doc, EnvelopeTextsOf(doc.Blocks));
  const QStringList pdfs = WaitForNewPdfs(first, before);
  ASSERT_EQ(pdfs.size(), 1);
  const QString exported = folder.filePath(QStringLiteral("export.pdf"));
  // Uses the page layout of the printer just printed on, so both PDFs have the same paper and
  // margins and can be compared pixel by pixel.
  WriteEnvelopePdf(doc, EnvelopeTextsOf(doc.Blocks),
                   {PrintSetupDialogOf(&window).printer().pageLayout(), PdfDotsPerInch, {}, {}},
                   TPrintQuality::Sharp, exported.toStdString(), exported.toStdString());
  constexpr int Fine = 600;
  const QImage printed = RasterizePdf(pdfs.first(), Fine), expected = RasterizePdf(exported, Fine);
  // Has to stop the test on a mismatch: the loops below take their bounds from `printed` and read
  // `expected` at the same positions.
  ASSERT_EQ(printed.size(), expected.size());
  // The spooler's renderer draws the glyphs' edges its own way: a few
  // pixels along them differ, nothing more.
  qint64 different = 0, ink = 0;
  for (int y = 0; y < printed.height(); ++y) {
    // Reading a row as QRgb relies on the rasterized pages having 32 bits a pixel.
    const auto* a = reinterpret_cast<const QRgb*>(printed.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
    for (int x = 0; x < printed.width(); ++x) {
      // Ink is counted on the export alone: every pixel darker than nearly white.
      ink += qGray(b[x]) < 250;
      // Grey runs from 0 to 255. A black pixel printed as 90 still passes, while one printed as
      // 100 counts as different.
      different += std::abs(qGray(a[x]) - qGray(b[x])) > 96;
    }
  }
  // Two blank pages would agree perfectly, so a minimum of ink is required before the difference
  // means anything.
  EXPECT_GT(ink, 100000) << "the page shows the envelope";
  // At most about one percent may differ: with 250,000 inked pixels the limit is 2,500, and that
  // number itself already fails.
  EXPECT_LT(different, ink / 100) << different << " of " << ink << " inked pixels differ";
}

// A job that cannot be made or delivered says why in the same words
// whichever output it was for.
TEST_F(PrintThroughSpooler, APageJobsFailuresReadTheSameForPrintAndExport) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const int jobsBefore = CompletedJobCount();

  // No room for the pages: a picture of noise makes a PDF larger than the
  // job keeps in memory, and the file size limit stops its temporary file.
  TDocument large = doc;
  // 800 * 800 pixels of three bytes are 1,920,000 bytes, and noise hardly compresses, so the PDF
  // goes well beyond the limit of 256 * 1024 = 262,144 given to the tool below.
  large.Picture = test_support::NoisePicture(800, 800);
  const QString document = SaveDocument(folder.filePath(QStringLiteral("large.tvl")), large);
  // The message names the temporary folder as this process sees it, so the tool has to run with
  // the same one.
  const QString noRoom =
      QStringLiteral("cannot write a temporary file in %1: I/O error: File too large").arg(QDir::tempPath());
  const QString out = folder.filePath(QStringLiteral("out.pdf"));
  for (const QStringList& args :
       {QStringList{"print", document, "--sharp"}, QStringList{"render", document, out, "--vector"}}) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const TCliRun run = RunCli(args, 256 * 1024);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(noRoom)) << run.Errors.toStdString();
  }
  // The failed export must not leave a file behind under the name asked for.
  EXPECT_FALSE(QFile::exists(out));

  // An output that cannot be written: a PDF printer's file and an export.
  const QString nowhere = QStringLiteral("/nonexistent-folder/out.pdf");
  const std::string cannotWrite = "cannot write /nonexistent-folder/out.pdf: Invalid filename";
  // With PDF output to a file this printer takes the print path without a spooler, so the failure
  // comes from writing the file.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(nowhere);
  for (const TPrintQuality quality : {TPrintQuality::ExactPixels, TPrintQuality::Sharp}) {
    try {
      PrintEnvelopePage(printer, doc, EnvelopeTextsOf(doc.Blocks), ShownPicture(doc), quality, {});
      // ADD_FAILURE records the failure without leaving the test, so the other quality and the
      // export are still tried.
      ADD_FAILURE() << "printed into a folder that does not exist";
    } catch (const ECannotWrite& e) {
      // The whole text is compared, here and for the export below; one shared string is what holds
      // print and export to the same words.
      EXPECT_EQ(e.what(), cannotWrite);
    }
  }
  try {
    WriteEnvelopePdf(doc, EnvelopeTextsOf(doc.Blocks), {printer.pageLayout(), PdfDotsPerInch, {}, {}},
                     TPrintQuality::Sharp, nowhere.toStdString(), nowhere.toStdString());
    ADD_FAILURE() << "exported into a folder that does not exist";
  } catch (const ECannotWrite& e) {
    EXPECT_EQ(e.what(), cannotWrite);
  }

  // A spooler that refuses: its reason, for any print.
  ASSERT_EQ(QProcess::execute(QStringLiteral("cupsreject"), {first}), 0);
  // Opens the queue again when the test ends, however it ends. This matters all the more here, as
  // `first` is the default that most tests print on.
  struct Accept {
    QString queue;
    ~Accept() { QProcess::execute(QStringLiteral("cupsaccept"), {queue}); }
  } acceptAgain{first};
  const QString small = SaveTestDocument(folder.path());
  QFile data(folder.filePath(QStringLiteral("rows.csv")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  data.write("Unused\none\n");
  data.close();
  // No printer is named, so each command goes to the default queue, which is the one refusing.
  for (const QStringList& args : {QStringList{"print", small}, QStringList{"print", small, "--sharp"},
                                  QStringList{"merge", small, data.fileName(), "--print"}}) {
    SCOPED_TRACE(args.join(u' ').toStdString());
    const TCliRun run = RunCli(args);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains(QStringLiteral("not accepting jobs"))) << run.Errors.toStdString();
  }
  // Counted from the start of the test, so it covers all the failures above: none of them may have
  // left a completed job.
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
