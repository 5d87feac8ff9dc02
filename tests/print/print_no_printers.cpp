// No printer installed: the print command shows its message instead of the
// dialog and prints nothing.

#include "PrintTestSupport.h"

#include "PrintEnvelope.h"
#include "PrintSetupDialog.h"
#include "Printing.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

namespace {

TEST(PrintWithoutPrinters, ShowsTheMessageInsteadOfTheDialog) {
  REQUIRE_SANDBOX();
  ASSERT_TRUE(Sandbox().Queues.isEmpty());
  bool dialogShown = false;
  TPrintSetupDialog::TestAnswer = [&](TPrintSetupDialog& dialog) {
    dialogShown = true;
    dialog.okButton()->click();
  };
  QStringList messages;
  QWidget* messageParent = nullptr;
  ShowPrintMessage = [&](QWidget* parent, const QString& text) {
    messages << text;
    messageParent = parent;
  };
  QWidget window;
  EXPECT_NO_THROW(PrintEnvelope(&window, MakeTestDocument(), {}));
  EXPECT_EQ(messages, QStringList{QStringLiteral("There are no printers in your system!")});
  EXPECT_EQ(messageParent, &window);
  EXPECT_FALSE(dialogShown);
  EXPECT_EQ(CompletedJobCount(), 0);
  TPrintSetupDialog::TestAnswer = nullptr;
  ShowPrintMessage = nullptr;
}

TEST(PrintWithoutPrinters, TheCommandLineSaysSo) {
  REQUIRE_SANDBOX();
  REQUIRE_CLI();
  QTemporaryDir folder;
  const TCliRun run = RunCli({QStringLiteral("print"), SaveTestDocument(folder.path())});
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("There are no printers in your system!"))) << run.Errors.toStdString();
  EXPECT_EQ(CompletedJobCount(), 0);
}

}  // namespace
