// Printers installed but none of them the default: the print command stops
// before its dialog with the error for the window's guard.

#include "PrintTestSupport.h"

#include "DialogAnswers.h"
#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"
#include "Printing.h"
#include "Unit2.h"

#include <QGuiApplication>
#include <QHash>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace tovrell;

namespace {

TEST(PrintWithoutDefaultPrinter, FailsBeforeTheDialogAndPrintsNothing) {
  REQUIRE_SANDBOX();
  // There have to be queues but no default one: without any queue a message box would come instead
  // of the exception, and with a default the print would go ahead.
  ASSERT_FALSE(Sandbox().Queues.isEmpty());
  ASSERT_TRUE(Sandbox().DefaultQueue.isEmpty());
  test_support::DialogAnswers dialogs;
  // Neither dialog should appear. Both are answered all the same, so that one shown by mistake is
  // closed and counted instead of keeping the test waiting.
  dialogs.on(QStringLiteral("bsSkinSmallPrintDialog1"),
             [](QDialog& dialog) { test_support::PressOk(dialog); });
  dialogs.on(QStringLiteral("MessageBox"), [](QDialog& box) { test_support::PressOk(box); });
  const int jobsBefore = CompletedJobCount();
  // The PDFs already there, queue by queue, so that only new ones count below.
  QHash<QString, QStringList> before;
  for (const QString& queue : Sandbox().Queues) before[queue] = PdfsOf(queue);
  QWidget window;
  try {
    PrintEnvelope(&window, MakeTestDocument(), EnvelopeTextsOf(MakeTestDocument().Blocks));
    FAIL() << "printed without a default printer";
  } catch (const EPrinter& e) {
    EXPECT_STREQ(e.what(), "There is no default printer currently selected");
  }
  EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinSmallPrintDialog1")), 0);
  EXPECT_EQ(dialogs.shown(QStringLiteral("MessageBox")), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  for (const QString& queue : Sandbox().Queues)
    EXPECT_EQ(WaitForNewPdfs(queue, before[queue]), QStringList()) << queue.toStdString();
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST(PrintWithoutDefaultPrinter, ThePrintButtonShowsTheErrorBox) {
  REQUIRE_SANDBOX();
  QStringList errors;
  test_support::DialogAnswers dialogs;
  dialogs.collectErrors(errors);
  const int jobsBefore = CompletedJobCount();
  {
    TForm1 form;
    form.show();
    // Unlike the direct call above, the click lets no exception out to the test: the window turns
    // it into an error box, whose text ends with a full stop that the exception's lacks.
    QTest::mouseClick(form.SpeedButton(64), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(errors, QStringList{QStringLiteral("There is no default printer currently selected.")});
  EXPECT_EQ(CompletedJobCount(), jobsBefore);
}

TEST(PrintWithoutDefaultPrinter, TheCommandLineNeedsANamedPrinter) {
  REQUIRE_SANDBOX();
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  // The two runs differ only in --printer, so the first fails for want of a default and the second
  // shows that naming a queue is enough.
  const TCliRun unnamed = RunCli({QStringLiteral("print"), document});
  EXPECT_EQ(unnamed.ExitCode, 1);
  EXPECT_TRUE(unnamed.Errors.contains(QStringLiteral("There is no default printer currently selected")))
      << unnamed.Errors.toStdString();

  const QString queue = Sandbox().Queues.first();
  // Taken before the run, or the new PDF would already be in the list.
  const QStringList before = PdfsOf(queue);
  const TCliRun named = RunCli({QStringLiteral("print"), document, QStringLiteral("--printer"), queue});
  EXPECT_EQ(named.ExitCode, 0) << named.Errors.toStdString();
  EXPECT_EQ(WaitForNewPdfs(queue, before).size(), 1);
}

}  // namespace
