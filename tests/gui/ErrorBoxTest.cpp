/*
 * Follows an error from the thrown exception to the text the user reads. WithFullStop finishes the
 * sentence, ShowErrorBox puts it into a modal box, and Guarded runs a command, reports what it
 * throws and returns whether it succeeded. The window tests read the reported texts from errors
 * and empty that list once they have checked it.
 */
#include "WindowFixture.h"

#include "ErrorBox.h"

#include "Errors.h"

#include <QMessageBox>

#include <new>

using namespace tovrell;

// The last character decides by its code: a stop is added only above '.' (0x2E). So '1' (0x31) and
// '/' (0x2F) get one, '!' (0x21) and a space (0x20) do not, and an empty text stays empty.
TEST(ErrorBoxText, FullStopIsAddedUnlessTheTextEndsAtOrBelowIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"File not found", "File not found."},
      {"I/O error 21", "I/O error 21."},
      {"Disk full.", "Disk full."},
      {"Canvas does not allow drawing", "Canvas does not allow drawing."},
      {"Odd,", "Odd,"},          // ',' sorts below '.'
      {"range 1-", "range 1-"},  // '-' too
      {"Stop!", "Stop!"},
      {"a b ", "a b "},
      {"path/", "path/."},  // '/' sorts above '.'
      {"Ошибка", "Ошибка."},
      {"", ""},
  };
  for (const auto& [text, shown] : cases)
    EXPECT_EQ(WithFullStop(QString::fromUtf8(text)), QString::fromUtf8(shown)) << text;
}

TEST(ErrorBoxText, BoxHasTheTitleCaptionErrorIconAndOneOkButton) {
  test_support::DialogAnswers dialogs;
  QWidget parent;
  // The handler is registered first because it checks the box and presses OK while ShowErrorBox is
  // still running.
  dialogs.on(QStringLiteral("ErrorBox"), [&](QDialog& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isModal());
    EXPECT_EQ(box->parentWidget(), &parent);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Tovrell"));
    EXPECT_EQ(box->text(), QStringLiteral("File access denied."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    test_support::PressOk(dialog);
  });
  ShowErrorBox(&parent, QStringLiteral("File access denied"));
  EXPECT_EQ(dialogs.shown(QStringLiteral("ErrorBox")), 1);
}

TEST_F(WindowTest, AFailingCommandShowsItsTextAndTheWindowGoesOn) {
  EXPECT_FALSE(form->Guarded([] { throw EInOutError(tovrell::TIoError::FileNotFound); }));
  EXPECT_FALSE(form->Guarded([] { throw std::runtime_error("Disk full."); }));
  EXPECT_TRUE(form->Guarded([] {}));
  // Two entries for three calls: the command that succeeds reports nothing, and a text that
  // already ends in a stop gets no second one.
  EXPECT_EQ(errors, (QStringList{"File not found.", "Disk full."}));
  errors.clear();
  QTest::keyClicks(form->FindEditor(1), QStringLiteral("ok"));
  EXPECT_EQ(block(1).Text.view(), "ok");
}

TEST_F(WindowTest, RunningOutOfMemoryIsShownAsSuch) {
  EXPECT_FALSE(form->Guarded([] { throw std::bad_alloc(); }));
  EXPECT_EQ(errors, (QStringList{"Out of memory."}));
  errors.clear();
}

TEST_F(WindowTest, AFailingHandlerIsCaughtAtTheControl) {
  // A Tag no block has makes the handler fail inside the guard.
  SetTag(form->SpeedButton(5), 11);
  click(5);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors.front().endsWith(QLatin1Char('.')));
  errors.clear();
  SetTag(form->SpeedButton(5), 1);
  click(5);
  // Block 1 starts at 140, so 139 means that only the second click moved it and the failed one
  // left it alone.
  EXPECT_EQ(block(1).Top, 139);
}
