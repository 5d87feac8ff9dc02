// A modified document is never closed or replaced without the question, and
// each answer does what it says.

#include "CommandsFixture.h"

#include <functional>

namespace {

// Drives a real window through its save question and checks what is left on screen, in the undo
// history and on disk. Each test first brings the window into a known state, registers a reply
// through answer(), queues a file name where a file dialog will follow, and only then closes the
// window or opens another document. The reply and the name must be in place beforehand, because
// the dialogs run inside that close or open. The count of questions shown runs on through a whole
// test, across the windows it creates.
const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));
const QString Question = QStringLiteral("SaveChangesBox");

class SaveChangesTest : public CommandsTest {
 protected:
  // Answers the question with the button called `button`, keeping what it showed.
  void answer(const char* button) {
    // Runs later, while the box is open, and stays registered until the next call replaces it.
    dialogs.on(Question, [this, button](QDialog& box) {
      shownQuestion = test_support::MessageText(box);
      shownButtons.clear();
      // The order of these names fixes the order of shownButtons, which is later compared as a
      // list. A missing button fails the test and is left out.
      for (const char* name : {"saveButton", "discardButton", "cancelButton"})
        if (auto* control = test_support::ControlOf<QAbstractButton>(box, QString::fromLatin1(name)))
          shownButtons.append(control->text());
      test_support::Click(box, QString::fromLatin1(button));
    });
  }

  void type(int k, const QString& text) {
    form->FindEditor(k)->setFocus(Qt::OtherFocusReason);
    TypeText(form->FindEditor(k), text);
  }

  std::string savedBlockText(const QString& path, int k) {
    // The text is copied into a string because the document read here is a temporary that is gone
    // once the function returns.
    return std::string(ReadDocumentFile(std::filesystem::path(path.toStdString())).Blocks[k].Text.view());
  }

  QString shownQuestion;
  QStringList shownButtons;
};

TEST_F(SaveChangesTest, AnUnmodifiedDocumentClosesWithoutAQuestion) {
  // Each function looks up form when it is called, so it acts on the window the loop has just
  // made.
  const std::pair<const char*, std::function<void()>> unmodified[] = {
      {"new", [] {}},
      {"opened", [&] { open(Letter); }},
      {"saved after typing",
       [&] {
         type(1, QStringLiteral("typed"));
         save(scratch(QStringLiteral("typed.tvl")));
       }},
      {"typing undone",
       [&] {
         type(1, QStringLiteral("typed"));
         QTest::keyClick(form->FindEditor(1), Qt::Key_Z, Qt::ControlModifier);
       }},
      {"nothing changed by a button", [&] { click(3); }},  // block 1 centred, as it is
  };
  for (const auto& [name, reach] : unmodified) {
    SCOPED_TRACE(name);
    form = std::make_unique<TForm1>();
    form->show();
    // The undo row sends Ctrl+Z, and shortcuts need an active window.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    reach();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
  }
  // One total for all rows. No answer is registered either, so a question would also fail as an
  // unexpected dialog.
  EXPECT_EQ(dialogs.shown(Question), 0);
}

TEST_F(SaveChangesTest, ClosingAModifiedDocumentAsksAndDoesWhatTheAnswerSays) {
  const struct {
    const char* name;
    const char* button;
    bool saveDialog;
    QString saveAs;  // empty: the save dialog is cancelled
    bool closes;
    QString error;
  } cases[] = {
      {"cancel", "cancelButton", false, {}, false, {}},
      {"don't save", "discardButton", false, {}, true, {}},
      {"save", "saveButton", true, QStringLiteral("answer.tvl"), true, {}},
      {"save, dialog cancelled", "saveButton", true, {}, false, {}},
      // A file where the name wants a folder.
      {"save fails", "saveButton", true, QStringLiteral("plain/answer.tvl"), false,
       QStringLiteral("Invalid filename.")},
  };
  // Being an ordinary file, it cannot be the parent of answer.tvl, so the last row's save has to
  // fail.
  QFile plain(scratch(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    type(2, QStringLiteral("Hello"));
    // Earlier rows have already raised the count: the third row starts at 2 and must end at 3.
    const int asked = dialogs.shown(Question);
    answer(c.button);
    if (c.saveDialog) expectFileDialog(c.saveAs.isEmpty() ? std::nullopt : std::optional(scratch(c.saveAs)));

    EXPECT_EQ(form->close(), c.closes);
    EXPECT_EQ(dialogs.shown(Question), asked + 1);
    EXPECT_EQ(form->isVisible(), !c.closes);
    EXPECT_EQ(takeErrors(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
    if (!c.closes) {
      // Everything is as it was, still to be saved.
      EXPECT_EQ(form->FindEditor(2)->text(), QStringLiteral("Hello"));
      EXPECT_EQ(block(2).Text.view(), "Hello");
      EXPECT_TRUE(form->History.Modified());
      EXPECT_TRUE(form->History.CanUndo());
    }
    // Only the "save" row meets both conditions; the other two save rows leave the window open.
    if (c.saveDialog && c.closes) EXPECT_EQ(savedBlockText(scratch(c.saveAs), 2), "Hello");
  }
  // Each question overwrites these, so they hold what the last row's box showed.
  EXPECT_EQ(shownQuestion, QString::fromUtf8("Сохранить изменения?"));
  EXPECT_EQ(shownButtons, (QStringList{QString::fromUtf8("Сохранить"), QString::fromUtf8("Не сохранять"),
                                       QString::fromUtf8("Отмена")}));
}

TEST_F(SaveChangesTest, OpeningAnotherDocumentOverAModifiedOneAsksFirst) {
  const TBlocks letter = ReadDocumentFile(std::filesystem::path(Letter.toStdString())).Blocks;
  type(1, QStringLiteral("first"));

  answer("cancelButton");
  click(61);  // no open dialog follows
  EXPECT_EQ(block(1).Text.view(), "first");
  EXPECT_TRUE(form->History.Modified());

  answer("saveButton");
  // Queued before open() because the save dialog comes ahead of the open dialog and names are
  // taken in order.
  expectFileDialog(scratch(QStringLiteral("first.tvl")));
  open(Letter);
  EXPECT_EQ(savedBlockText(scratch(QStringLiteral("first.tvl")), 1), "first");
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, letter));
  EXPECT_FALSE(form->History.Modified());

  type(1, QStringLiteral("second"));
  answer("discardButton");
  open(Letter);
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, letter));
  // One question for each answer: cancel, save and discard. The first open(Letter) left the
  // document unmodified, so only the typing after it brought up the third.
  EXPECT_EQ(dialogs.shown(Question), 3);
}

}  // namespace
