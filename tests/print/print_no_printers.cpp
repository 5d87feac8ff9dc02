// No printer installed: the print command shows its message instead of the
// dialog and prints nothing.

#include "PrintTestSupport.h"

#include "DialogAnswers.h"
#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"
#include "Printing.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

using namespace tovrell;

namespace {

TEST(PrintWithoutPrinters, ShowsTheMessageInsteadOfTheDialog) {
  REQUIRE_SANDBOX();
  ASSERT_TRUE(Sandbox().Queues.isEmpty());
  test_support::DialogAnswers dialogs;
  // Answered only so that a dialog shown by mistake closes; its count has to stay 0.
  dialogs.on(QStringLiteral("bsSkinSmallPrintDialog1"),
             [](QDialog& dialog) { test_support::PressOk(dialog); });
  QStringList messages;
  QWidget* messageParent = nullptr;
  dialogs.on(QStringLiteral("MessageBox"), [&](QDialog& box) {
    // The text and the parent are taken while the box is open; afterwards the parent is only
    // compared as a pointer.
    messages << test_support::MessageText(box);
    messageParent = box.parentWidget();
    test_support::PressOk(box);
  });
  QWidget window;
  // A system without printers is reported by a box over the window, not by an EPrinter as a
  // missing default is, so the call has to return normally.
  EXPECT_NO_THROW(PrintEnvelope(&window, MakeTestDocument(), EnvelopeTextsOf(MakeTestDocument().Blocks)));
  EXPECT_EQ(messages, QStringList{QStringLiteral("There are no printers in your system!")});
  EXPECT_EQ(messageParent, &window);
  EXPECT_EQ(dialogs.shown(QStringLiteral("bsSkinSmallPrintDialog1")), 0);
  EXPECT_EQ(CompletedJobCount(), 0);
}

TEST(PrintWithoutPrinters, TheCommandLineSaysSo) {
  REQUIRE_SANDBOX();
  REQUIRE_CLI();
  QTemporaryDir folder;
  const TCliRun run = RunCli({QStringLiteral("print"), SaveTestDocument(folder.path())});
  // The command line gives the same sentence in its error output, with exit code 1.
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("There are no printers in your system!")))
      << run.Errors.toStdString();
  EXPECT_EQ(CompletedJobCount(), 0);
}

}  // namespace
