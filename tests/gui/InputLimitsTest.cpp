/*
 * Checks the two limits the editors apply at input: 255 characters a block, and only characters
 * that Windows-1251 holds. The limits act differently on a paste: one that is too long is refused
 * whole, while unsuitable characters are left out, the rest is kept and a tooltip names what was
 * dropped. The tests type or paste, then compare the editor's text with the block's. Pastes go
 * through the application's clipboard, so it is filled just before they are made.
 */
#include "WindowFixture.h"

#include <QClipboard>
#include <QToolTip>

TEST_F(WindowTest, EditorsTakeAtMost255CharactersAndRefuseMore) {
  TSkinEdit* editor = form->FindEditor(5);
  QTest::keyClicks(editor, QString(255, QLatin1Char('x')));
  ASSERT_EQ(editor->text().size(), 255);
  QTest::keyClicks(editor, QStringLiteral("yz"));
  EXPECT_EQ(editor->text(), QString(255, QLatin1Char('x')));
  EXPECT_EQ(block(5).Text.Length, 255);

  // A paste that would not fit is refused whole, not cut.
  editor->clear();
  QApplication::clipboard()->setText(QString(300, QLatin1Char('p')));
  editor->paste();
  EXPECT_TRUE(editor->text().isEmpty());
  // Exactly at the limit, so this paste must go in whole where the one of 300 left the editor
  // empty.
  QApplication::clipboard()->setText(QString(255, QLatin1Char('p')));
  editor->paste();
  EXPECT_EQ(editor->text().size(), 255);
  EXPECT_EQ(block(5).Text.view(), std::string(255, 'p'));
}

TEST_F(WindowTest, CharactersTheCodePageCannotHoldAreRefusedAtInput) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  // The emoji takes two UTF-16 units, and both must go: half of the pair left behind would make
  // the text differ from "xy".
  const Case cases[] = {
      {"A中B", "AB"},
      {"Ж€№", "Ж€№"},  // all three are in Windows-1251
      {"x😀y", "xy"},
      {"ĀŁ", ""},
  };
  int k = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh editor for each case, so no text is left over from the case before.
    TSkinEdit* editor = form->FindEditor(k++);
    TypeText(editor, QString::fromUtf8(c.typed));
    EXPECT_EQ(editor->text(), QString::fromUtf8(c.kept));
  }
  TSkinMemo* memo = form->bsSkinMemo1;
  TypeText(memo, QString::fromUtf8("a中b"));
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab"));
}

// Nothing typed or pasted is dropped without a word: a character the
// document cannot store is named in a note at the editor, and a paste keeps
// the rest.
TEST_F(WindowTest, WhatTheDocumentCannotStoreIsNamedAtTheEditor) {
  const auto noteSays = [](const QString& text) {
    // Polls because the tooltip need not be up yet; the whole text must match, including the order
    // of the characters named, and after five seconds the result is false.
    return QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == text; }, 5000);
  };
  // The note goes after a moment; this waits until it has gone.
  const auto hideNote = [] {
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
  };
  TSkinEdit* editor = form->FindEditor(1);
  TypeText(editor, QStringLiteral("Straß"));
  EXPECT_EQ(editor->text(), QStringLiteral("Stra"));
  // After typing, the note ends here; after a paste it goes on to say that the rest was inserted.
  EXPECT_TRUE(noteSays(QStringLiteral("«ß» нельзя сохранить в документе Tovrell")))
      << QToolTip::text().toStdString();

  struct Case {
    QWidget* editor;
    QString pasted;
    QString kept;
    QString note;
  };
  const Case cases[] = {
      {form->FindEditor(2), QStringLiteral("Müller, Łódź"), QStringLiteral("Mller, d"),
       QStringLiteral("«ü», «Ł», «ó», «ź» нельзя сохранить в документе Tovrell: вставлено остальное")},
      {form->bsSkinMemo1, QString::fromUtf8("паста 中\n😀ok"), QStringLiteral("паста \nok"),
       QStringLiteral("«中», «😀» нельзя сохранить в документе Tovrell: вставлено остальное")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    // A note left from the case before could still be on screen and be taken for the new one.
    hideNote();
    QApplication::clipboard()->setText(c.pasted);
    c.editor->setFocus(Qt::OtherFocusReason);
    QTest::keySequence(c.editor, QKeySequence::Paste);
    // The editors share no text accessor, so the memo is told apart by its pointer and anything
    // else is cast to TSkinEdit.
    const QString shown = c.editor == form->bsSkinMemo1 ? form->bsSkinMemo1->editedText()
                                                        : static_cast<TSkinEdit*>(c.editor)->text();
    EXPECT_EQ(shown, c.kept);
    EXPECT_TRUE(noteSays(c.note)) << QToolTip::text().toStdString();
  }
  EXPECT_EQ(block(2).Text.view(), "Mller, d");
  // A paste the document can store whole says nothing (a note would show at once).
  hideNote();
  QApplication::clipboard()->setText(QStringLiteral("fine"));
  QTest::keySequence(form->FindEditor(3), QKeySequence::Paste);
  EXPECT_EQ(form->FindEditor(3)->text(), QStringLiteral("fine"));
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(WindowTest, MemoCountsEachLineBreakAsTwoTowardsItsLimit) {
  TSkinMemo* memo = form->bsSkinMemo1;
  memo->setFocus();
  QTest::keyClicks(memo, QString(252, QLatin1Char('m')));
  QTest::keyClick(memo, Qt::Key_Return);  // 254
  QTest::keyClick(memo, Qt::Key_Return);  // would be 256: refused
  EXPECT_EQ(memo->toPlainText(), QString(252, QLatin1Char('m')) + QLatin1Char('\n'));
  QTest::keyClicks(memo, QStringLiteral("nz"));  // 255, then refused
  // The refused line break used up nothing: 254 are taken, so "n" still fits as the 255th and "z"
  // does not.
  EXPECT_EQ(memo->toPlainText(), QString(252, QLatin1Char('m')) + QStringLiteral("\nn"));
  EXPECT_EQ(block(10).Text.Length, 255);
  // What the preview draws is what the block keeps.
  EXPECT_EQ(form->MemoLines().join(QStringLiteral("\r\n")).size(), 255);

  // Replacing a selection counts what goes as well as what comes.
  memo->selectAll();
  QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo"));
  memo->paste();
  // The selected 255 are released first, so 3 + 2 + 3 = 8 characters remain, although the memo
  // itself shows the break as a single one.
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("one\ntwo"));
  EXPECT_EQ(block(10).Text.view(), "one\r\ntwo");

  // Puts the cursor behind the text, so the paste adds to the 8 characters.
  memo->moveCursor(QTextCursor::End);
  QApplication::clipboard()->setText(QString(247, QLatin1Char('q')));  // 8 + 247 = 255
  memo->paste();
  EXPECT_EQ(block(10).Text.Length, 255);
  QApplication::clipboard()->setText(QStringLiteral("!"));
  memo->paste();
  EXPECT_EQ(block(10).Text.Length, 255);
}

TEST_F(WindowTest, MemoScrollBarIsEnabledOnlyWhileLinesAreHidden) {
  TSkinMemo* memo = form->bsSkinMemo1;
  EXPECT_FALSE(form->bsSkinScrollBar1->isEnabled());
  memo->setPlainText(QStringLiteral("1\n2\n3"));
  EXPECT_FALSE(form->bsSkinScrollBar1->isEnabled());
  QStringList lines;
  for (int i = 0; i < 30; ++i) lines << QString::number(i);
  memo->setPlainText(lines.join(QLatin1Char('\n')));
  // Lets pending events run before the bar is read, so that a delayed update of its range has been
  // made.
  QTest::qWait(0);
  EXPECT_TRUE(form->bsSkinScrollBar1->isEnabled());
  form->bsSkinScrollBar1->setValue(form->bsSkinScrollBar1->maximum());
  // The separate bar drives the memo: its own far end must put the memo's built-in bar at the far
  // end too.
  EXPECT_EQ(memo->verticalScrollBar()->value(), memo->verticalScrollBar()->maximum());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  memo->setPlainText(QStringLiteral("short"));
  QTest::qWait(0);
  EXPECT_FALSE(form->bsSkinScrollBar1->isEnabled());
}
