/*
 * Checks that the window's controls describe themselves, both by tooltip and by the name that
 * assistive tools read. One test goes through a table of button numbers and compares both texts of
 * each block button with an exact sentence holding the block's number. The other searches the
 * form's whole widget tree, so it also reaches controls the table doesn't list, but mostly asks
 * only that their text is not empty.
 */
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QGroupBox>
#include <QScrollBar>

namespace {

// The buttons of each block by kind, as the layout numbers them.
struct BlockButtons {
  int block;
  int up, down, left, centre, right, font;
};

// Written out because no formula gives the numbers: Up is 5 in block 1 but 8 in block 2, and block
// 7 has 49 to 54 while block 9 has 37 to 42. Each number from 1 to 60 stands here once.
const BlockButtons Rows[] = {
    {1, 5, 6, 2, 3, 4, 1},        {2, 8, 7, 11, 10, 9, 12},    {3, 14, 13, 17, 16, 15, 18},
    {4, 23, 24, 20, 21, 22, 19},  {5, 26, 25, 29, 28, 27, 30}, {6, 32, 31, 35, 34, 33, 36},
    {7, 50, 49, 53, 52, 51, 54},  {8, 47, 48, 44, 45, 46, 43}, {9, 41, 42, 38, 39, 40, 37},
    {10, 55, 56, 57, 58, 59, 60},
};

QString AccessibleName(QWidget* control) {
  // Qt may have no interface for a widget; the empty name then fails the caller's check instead of
  // crashing.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  return accessible ? accessible->text(QAccessible::Name) : QString();
}

}  // namespace

TEST_F(WindowTest, EveryBlockButtonSaysWhatItDoesToWhichBlock) {
  for (const BlockButtons& row : Rows) {
    const std::pair<int, QString> expected[] = {
        {row.up, QStringLiteral("Поднять блок %1")},
        {row.down, QStringLiteral("Опустить блок %1")},
        {row.left, QStringLiteral("Выровнять блок %1 по левому краю")},
        {row.centre, QStringLiteral("Выровнять блок %1 по центру")},
        {row.right, QStringLiteral("Выровнять блок %1 по правому краю")},
        {row.font, QStringLiteral("Шрифт блока %1")},
    };
    for (const auto& [number, text] : expected) {
      TSkinSpeedButton* button = form->SpeedButton(number);
      // Stops the test here, since the next lines dereference the button.
      ASSERT_NE(button, nullptr) << number;
      EXPECT_EQ(button->toolTip(), text.arg(row.block)) << button->objectName().toStdString();
      EXPECT_EQ(AccessibleName(button), text.arg(row.block)) << button->objectName().toStdString();
    }
  }
}

TEST_F(WindowTest, EveryButtonHasATooltipAndEveryControlAName) {
  // The top row and the caption bar's buttons as well as the blocks'.
  const QList<QAbstractButton*> buttons = form->findChildren<QAbstractButton*>();
  // Without this bound, a search that found too few buttons would let the loop pass unnoticed.
  EXPECT_GE(buttons.size(), 64 + 4);
  for (QAbstractButton* button : buttons) {
    if (!button->isVisibleTo(form.get())) continue;
    EXPECT_FALSE(button->toolTip().isEmpty()) << button->objectName().toStdString();
  }
  EXPECT_EQ(form->SpeedButton(61)->toolTip(), QStringLiteral("Открыть конверт из файла"));

  QList<QWidget*> controls;
  for (QWidget* widget : form->findChildren<QWidget*>())
    if (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
        qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QScrollBar*>(widget) ||
        qobject_cast<QAbstractScrollArea*>(widget) || qobject_cast<QGroupBox*>(widget) ||
        widget == form->PaintBox1)
      controls.append(widget);
  for (QWidget* control : controls) {
    // The scroll areas' own bars stay hidden; the window's separate bars scroll them.
    if (!control->isVisibleTo(form.get())) continue;
    EXPECT_FALSE(AccessibleName(control).isEmpty())
        << control->metaObject()->className() << " " << control->objectName().toStdString();
  }
  // Block 10 is checked apart because its editor is the memo.
  for (int block = 1; block <= 9; ++block)
    EXPECT_EQ(AccessibleName(form->FindEditor(block)), QStringLiteral("Блок %1").arg(block));
  EXPECT_EQ(AccessibleName(form->bsSkinMemo1), QStringLiteral("Блок 10"));
  EXPECT_EQ(AccessibleName(form->SpeedButton(62)), QStringLiteral("Сохранить"));
}
