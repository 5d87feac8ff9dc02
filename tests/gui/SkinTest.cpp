/*
 * Drives a shown window through its caption bar and buttons with simulated clicks, keys and mouse
 * moves, then compares its size, position, texts and visibility with what is expected. The fixture
 * builds a new form for each test, so nothing carries over between them. It also fails a test
 * whose error boxes were not expected, even when the checks here pass.
 */
#include "WindowFixture.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

TEST_F(WindowTest, CaptionBarShowsTheTitleAndNoMaximiseButton) {
  TSkinCaptionBar* bar = form->bsBusinessSkinForm1;
  EXPECT_EQ(bar->geometry(), QRect(0, 0, 945, TSkinCaptionBar::Height));
  EXPECT_EQ(bar->findChild<QLabel*>(QStringLiteral("CaptionTitle"))->text(), QStringLiteral("Tovrell"));
  QStringList buttons;
  for (QToolButton* button : bar->findChildren<QToolButton*>()) buttons << button->objectName();
  // findChildren gives no order to rely on here; sorted, the names compare the same however the
  // bar creates its buttons.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"CloseButton", "MinimiseButton", "RollUpButton", "WindowMenuButton"}));
  // No icon in the caption: the title is its only label, and it holds no picture.
  ASSERT_EQ(bar->findChildren<QLabel*>().size(), 1);
  // Exactly one label was found, so a search without a name can only return the title.
  EXPECT_TRUE(bar->findChild<QLabel*>()->pixmap().isNull());
}

TEST_F(WindowTest, RollUpShrinksTheWindowToItsCaptionAndBack) {
  const QSize full = form->size();
  QToolButton* rollUp = form->bsBusinessSkinForm1->findChild<QToolButton*>(QStringLiteral("RollUpButton"));
  QTest::mouseClick(rollUp, Qt::LeftButton);
  EXPECT_EQ(form->size(), QSize(945, TSkinCaptionBar::Height));
  EXPECT_FALSE(form->ClientArea->isVisible());
  QTest::mouseClick(rollUp, Qt::LeftButton);
  EXPECT_EQ(form->size(), full);
  EXPECT_TRUE(form->ClientArea->isVisible());
}

TEST_F(WindowTest, WindowMenuHoldsRestoreMinimiseRollUpTheDocumentPrintingAndOutputCommandsAndClose) {
  TSkinCaptionBar* bar = form->bsBusinessSkinForm1;
  QStringList texts;
  // A shortcut follows the caption after a tab, so only the part before the tab is compared.
  // Separators become "-", which checks the grouping as well.
  for (QAction* action : bar->windowMenu()->actions())
    texts << (action->isSeparator() ? QStringLiteral("-") : action->text().section(QLatin1Char('\t'), 0, 0));
  EXPECT_EQ(texts, (QStringList{"Restore", "Minimise", "Roll up", "-", "Создать по образцу…",
                                "Сохранить как образец…", "Последние документы", "Вставить рисунок",
                                "Копировать конверт", "Параметры страницы…", "Предварительный просмотр…",
                                "Экспорт в PDF…", "Рассылка…", "-", "Close"}));

  // Roll up from the menu, Restore brings the window back.
  bar->windowMenu()->actions().at(2)->trigger();
  // The menu entries are taken by position: 2 is "Roll up" and 0 is "Restore", as in the list
  // above.
  EXPECT_TRUE(bar->rolledUp());
  bar->windowMenu()->actions().at(0)->trigger();
  EXPECT_FALSE(bar->rolledUp());
  EXPECT_EQ(form->height(), TSkinCaptionBar::Height + 585);
}

TEST_F(WindowTest, AltSpaceOpensTheWindowMenuAndAltF4Closes) {
  // A widget takes keyboard focus only in an active window, so the keys sent below depend on this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->FindEditor(1)->setFocus();
  QTest::keyClick(form->FindEditor(1), Qt::Key_Space, Qt::AltModifier);
  QMenu* menu = form->bsBusinessSkinForm1->windowMenu();
  EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
  menu->hide();
  // Alt+Space must not also type a space into the focused editor.
  EXPECT_TRUE(form->FindEditor(1)->text().isEmpty());

  // The picture has to hold pixels before the close; with none, the last check would pass whatever
  // closing did.
  form->Document.Picture = TPicture{2, 1, {0, 0, 255, 255, 0, 0}};
  form->FindEditor(1)->setFocus();
  QTest::keyClick(form->FindEditor(1), Qt::Key_F4, Qt::AltModifier);
  EXPECT_FALSE(form->isVisible());
  // Closing released the picture.
  EXPECT_TRUE(form->Document.Picture.Pixels.empty());
}

TEST_F(WindowTest, DraggingTheCaptionMovesTheWindow) {
  TSkinCaptionBar* bar = form->bsBusinessSkinForm1;
  const QPoint start = form->pos();
  QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(300, 10));
  // In a move the button that changed is none, while the left one is still held. From (300, 10) to
  // (340, 30) the window must follow by (40, 20).
  QMouseEvent move(QEvent::MouseMove, QPointF(340, 30), bar->mapToGlobal(QPointF(340, 30)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &move);
  // The point is in the bar's own coordinates, and the bar has moved along, so on screen the
  // release lies further on. It must not drag the window again.
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(340, 30));
  EXPECT_EQ(form->pos(), start + QPoint(40, 20));
}

// Each button is wide enough for its caption in the window's language (the
// tests run in Russian, whose captions are the longest): nothing is cut and
// nothing touches the frame.
TEST_F(WindowTest, EveryButtonHoldsItsWholeCaption) {
  for (int number : {61, 62, 63, 64}) {
    const TSkinSpeedButton* button = form->SpeedButton(number);
    EXPECT_TRUE(button->captionFits(button->font())) << button->text().toStdString();
    // Still a caption one can read.
    EXPECT_GE(button->font().pixelSize(), 9) << button->text().toStdString();
  }
  form->FindEditor(1)->setText(QStringLiteral("changed"));
  // The answer is set before close(), which asks the question while it runs.
  dialogs.on(QStringLiteral("SaveChangesBox"), [&](QDialog& box) {
    const QList<QPushButton*> buttons = box.findChildren<QPushButton*>();
    EXPECT_EQ(buttons.size(), 3);
    for (const QPushButton* button : buttons)
      EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    test_support::PressCancel(box);
  });
  form->close();
  EXPECT_EQ(dialogs.shown(QStringLiteral("SaveChangesBox")), 1);
}
