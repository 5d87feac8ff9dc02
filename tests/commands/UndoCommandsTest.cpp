// Undo and redo in the window, judged by the files saved before and after,
// and the keys that run the document commands.

#include "CommandsFixture.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>

#include <functional>

namespace {

const QString Letter = Fixture(QStringLiteral("documents/letter.tvl"));

class UndoTest : public CommandsTest {
 protected:
  // The document as a file, saved through the save command.
  QByteArray saved(const QString& name) {
    save(scratch(name));
    return FileBytes(scratch(name));
  }

  // Keys reach the window's shortcuts while it is the active window, as it is
  // again for a user once a dialog over it has closed.
  void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isActiveWindow(); }, 5000));
    QTest::keyClick(target, key, modifiers);
  }
  void undo(QWidget* target = nullptr) { Key(target ? target : form.get(), Qt::Key_Z); }
  void redo(QWidget* target = nullptr) {
    Key(target ? target : form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  }

  // Holds a button down long enough for it to repeat, and lets it go.
  void hold(int buttonNumber, int ms) {
    QTest::mousePress(form->SpeedButton(buttonNumber), Qt::LeftButton);
    QTest::qWait(ms);
    QTest::mouseRelease(form->SpeedButton(buttonNumber), Qt::LeftButton);
  }

  void typeInto(QWidget* editor, const QString& text) {
    editor->setFocus(Qt::OtherFocusReason);
    TypeText(editor, text);
  }
};

TEST_F(UndoTest, UndoAndRedoBringBackTheSavedBytesOfEveryKindOfChange) {
  dialogs.on(QStringLiteral("bsSkinFontDialog1"), [](QDialog& dialog) {
    test_support::ControlOf<QSpinBox>(dialog, QStringLiteral("SizeBox"))->setValue(37);
    test_support::PressOk(dialog);
  });
  const std::pair<const char*, std::function<void()>> changes[] = {
      // Block 7 is empty in the file, with other bytes behind its length.
      {"typing in an editor", [&] { typeInto(form->FindEditor(7), QStringLiteral("Hello")); }},
      // The memo's text has line breaks of one byte that a retyped line would not keep.
      {"typing in the memo",
       [&] {
         form->bsSkinMemo1->setFocus(Qt::OtherFocusReason);
         QTest::keyClick(form->bsSkinMemo1, Qt::Key_Home, Qt::ControlModifier);
         QTest::keyClick(form->bsSkinMemo1, Qt::Key_Delete);
         TypeText(form->bsSkinMemo1, QString::fromUtf8("Ж"));
         QTest::keyClick(form->bsSkinMemo1, Qt::Key_Return);
       }},
      {"an alignment", [&] { click(block(1).Align == AlignRight ? 2 : 4); }},
      {"a held move", [&] { hold(6, 350); }},
      {"a font", [&] { click(1); }},
      {"a picture", [&] { loadPicture(Fixture(QStringLiteral("bitmaps/bpp24.bmp"))); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    open(Letter);
    const QByteArray before = saved(QStringLiteral("before.tvl"));
    const QStringList shownBefore = shownTexts();
    change();
    EXPECT_TRUE(form->History.Modified());
    const QByteArray changed = saved(QStringLiteral("changed.tvl"));
    EXPECT_NE(changed, before);
    const QStringList shownChanged = shownTexts();

    undo();
    EXPECT_EQ(saved(QStringLiteral("undone.tvl")), before);
    EXPECT_EQ(shownTexts(), shownBefore);
    EXPECT_EQ(preview(), Rendered(form->Document));

    redo();
    EXPECT_EQ(saved(QStringLiteral("redone.tvl")), changed);
    EXPECT_EQ(shownTexts(), shownChanged);
    undo();
    Key(form.get(), Qt::Key_Y);
    EXPECT_EQ(saved(QStringLiteral("redone-by-y.tvl")), changed);
  }
}

TEST_F(UndoTest, AStepEndsWhereTheUserWouldSayTheChangeEnded) {
  TSkinEdit* first = form->FindEditor(1);
  TSkinEdit* second = form->FindEditor(2);
  typeInto(first, QStringLiteral("ab"));
  typeInto(second, QStringLiteral("c"));
  typeInto(first, QStringLiteral("d"));
  second->setFocus(Qt::OtherFocusReason);
  first->setFocus(Qt::OtherFocusReason);  // back after the focus was elsewhere
  TypeText(first, QStringLiteral("e"));
  click(5);  // block 1 up: a click is a step
  click(5);
  hold(5, 350);
  const int held = block(1).Top;
  ASSERT_LE(held, 140 - 2 - 2);

  const struct {
    QString first, second;
    int top;
  } steps[] = {
      {QStringLiteral("abde"), QStringLiteral("c"), 138},
      {QStringLiteral("abde"), QStringLiteral("c"), 139},
      {QStringLiteral("abde"), QStringLiteral("c"), 140},
      {QStringLiteral("abd"), QStringLiteral("c"), 140},
      {QStringLiteral("ab"), QStringLiteral("c"), 140},
      {QStringLiteral("ab"), QString(), 140},
      {QString(), QString(), 140},
  };
  for (const auto& step : steps) {
    undo(first);
    EXPECT_EQ(first->text(), step.first);
    EXPECT_EQ(QString::fromStdString(std::string(block(1).Text.view())), step.first);
    EXPECT_EQ(second->text(), step.second);
    EXPECT_EQ(block(1).Top, step.top);
  }
  EXPECT_FALSE(form->History.CanUndo());
  EXPECT_FALSE(form->History.Modified());
}

TEST_F(UndoTest, TheKeysUndoTheWindowsChangesEvenInAnEditor) {
  // In the memo a line break read from a file as one byte comes back as one.
  TSkinMemo* memo = form->bsSkinMemo1;
  open(Letter);
  const std::string memoBytes(block(10).Text.view());
  memo->setFocus(Qt::OtherFocusReason);
  memo->selectAll();
  QTest::keyClick(memo, Qt::Key_Delete);
  EXPECT_EQ(block(10).Text.Length, 0);
  undo(memo);
  EXPECT_EQ(block(10).Text.view(), memoBytes);
  EXPECT_FALSE(form->History.Modified());

  TSkinEdit* editor = form->FindEditor(3);
  typeInto(editor, QStringLiteral("kept"));
  const QString typed = editor->text();
  const std::int32_t aligned = block(3).Align;
  click(aligned == AlignRight ? 17 : 15);  // block 3 left or right
  const std::int32_t realigned = block(3).Align;
  ASSERT_NE(realigned, aligned);
  // The editor's own undo would take its typing back; the window's takes the alignment.
  undo(editor);
  EXPECT_EQ(block(3).Align, aligned);
  EXPECT_EQ(editor->text(), typed);
  redo(editor);
  EXPECT_EQ(block(3).Align, realigned);
}

TEST_F(UndoTest, OpeningADocumentStartsANewHistory) {
  typeInto(form->FindEditor(1), QStringLiteral("typed"));
  save(scratch(QStringLiteral("typed.tvl")));
  open(Letter);
  const TBlocks opened = form->Document.Blocks;
  undo();
  EXPECT_TRUE(SameBlocks(form->Document.Blocks, opened));
  EXPECT_FALSE(form->History.Modified());
}

TEST_F(UndoTest, CtrlOSAndPRunTheButtonsCommandsWhereverTheFocusIs) {
  dialogs.on(QStringLiteral("bsSkinSmallPrintDialog1"), test_support::PressCancel);
  dialogs.on(QStringLiteral("MessageBox"), test_support::PressOk);  // no printer
  const struct {
    Qt::Key key;
    int button;
    const char* dialog;
  } commands[] = {
      {Qt::Key_O, 61, "bsSkinOpenDialog1"}, {Qt::Key_S, 62, "bsSkinSaveDialog1"}, {Qt::Key_P, 64, nullptr}};
  for (QWidget* focus :
       {static_cast<QWidget*>(form->FindEditor(4)), static_cast<QWidget*>(form->bsSkinMemo1)}) {
    focus->setFocus(Qt::OtherFocusReason);
    for (const auto& command : commands) {
      SCOPED_TRACE(testing::Message() << focus->objectName().toStdString() << " " << command.button);
      QSignalSpy clicks(form->SpeedButton(command.button), &QAbstractButton::clicked);
      const std::size_t shown = requests.size();
      if (command.dialog) expectFileDialog(std::nullopt);
      Key(focus, command.key);
      EXPECT_EQ(clicks.count(), 1);
      if (command.dialog) {
        ASSERT_EQ(requests.size(), shown + 1);
        EXPECT_EQ(requests.back().component, QString::fromLatin1(command.dialog));
      }
      takeErrors();  // a spooler without a default printer says so
    }
  }
}

}  // namespace
