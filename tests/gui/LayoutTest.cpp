/*
 * Inspects the finished window: where its controls lie, what they are called, how the keyboard and
 * the scroll bars move through it, and what a new document holds. Controls are matched to blocks
 * by their tag and to their purpose by tooltip, so the tests do not depend on which button number
 * serves which block. Rectangles are compared within a common parent, or mapped to the form where
 * the parents may differ. Counts go with the loops, so that a lost control cannot pass by simply
 * not being visited.
 */
#include "WindowFixture.h"

#include <QAbstractButton>
#include <QGroupBox>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace {

// A block's buttons by what they do, as their tooltips say it, in the order
// the block shows them.
const char* const ButtonKindTips[] = {
    "Поднять блок %1",
    "Опустить блок %1",
    "Выровнять блок %1 по левому краю",
    "Выровнять блок %1 по центру",
    "Выровнять блок %1 по правому краю",
    "Шрифт блока %1",
};

QString NameOf(const QWidget* control) { return control->objectName(); }

// Neighbours may share their one-pixel border line, as the window draws them;
// any more in common and one covers part of the other.
bool Overlap(const QRect& a, const QRect& b) {
  // Rectangles covering columns 0 to 9 and 9 to 18 share one column, which is allowed. Both sides
  // of the common area must exceed one pixel, because a shared border is long in one direction and
  // still no overlap.
  const QRect common = a.intersected(b);
  return common.width() > 1 && common.height() > 1;
}

}  // namespace

TEST_F(WindowTest, ControlsLieInsideTheirParentsAndNoneCoversAnother) {
  // The separate scroll bars are laid over the right edge of what they scroll.
  const std::set<std::pair<QString, QString>> overlaid = {
      {QStringLiteral("bsSkinScrollBar1"), QStringLiteral("bsSkinGroupBox2")},
      {QStringLiteral("bsSkinScrollBar2"), QStringLiteral("bsSkinScrollBox1")},
  };
  int checked = 0;
  for (QWidget* parent :
       {static_cast<QWidget*>(form->ClientArea), static_cast<QWidget*>(form->bsSkinGroupBox1),
        static_cast<QWidget*>(form->bsSkinGroupBox2)}) {
    SCOPED_TRACE(NameOf(parent).toStdString());
    QList<QWidget*> controls;
    // Takes direct children only, since their geometry is in the parent's own coordinates and can
    // be compared without mapping.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isVisibleTo(form.get())) controls << child;
    for (QWidget* control : controls) {
      EXPECT_TRUE(parent->contentsRect().contains(control->geometry()))
          << NameOf(control).toStdString() << " sticks out of its parent";
      ++checked;
    }
    for (qsizetype i = 0; i < controls.size(); ++i)
      for (qsizetype j = i + 1; j < controls.size(); ++j) {
        const QString a = NameOf(controls[i]), b = NameOf(controls[j]);
        // Which of the two comes first depends on the order of the children, so the pair is looked
        // up both ways round.
        if (overlaid.count({a, b}) || overlaid.count({b, a})) continue;
        EXPECT_FALSE(Overlap(controls[i]->geometry(), controls[j]->geometry()))
            << a.toStdString() << " and " << b.toStdString() << " overlap";
      }
  }
  // The 64 buttons, the 9 editors, the memo, its bar, the preview's box and
  // bar and the two group boxes.
  EXPECT_EQ(checked, 64 + 9 + 1 + 1 + 2 + 2);

  // Each bar runs the full height of what it scrolls, over its right edge
  // and on past it.
  const std::pair<QWidget*, QWidget*> bars[] = {{form->bsSkinScrollBar1, form->bsSkinMemo1},
                                                {form->bsSkinScrollBar2, form->bsSkinScrollBox1}};
  for (const auto& [bar, scrolled] : bars) {
    SCOPED_TRACE(NameOf(bar).toStdString());
    // A bar and what it scrolls need not share a parent, so both are mapped to the form before
    // they are compared.
    const QRect barRect(bar->mapTo(form.get(), QPoint(0, 0)), bar->size());
    const QRect scrolledRect(scrolled->mapTo(form.get(), QPoint(0, 0)), scrolled->size());
    EXPECT_LE(std::abs(barRect.top() - scrolledRect.top()), 1);
    EXPECT_LE(std::abs(barRect.bottom() - scrolledRect.bottom()), 1);
    // The bar may start up to four pixels inside the right edge of what it scrolls.
    EXPECT_GE(barRect.left(), scrolledRect.right() - 4);
    EXPECT_GT(barRect.right(), scrolledRect.right());
  }
}

TEST_F(WindowTest, EachBlockHasSixButtonsInOrderBesideItsEditor) {
  const QList<TSkinSpeedButton*> all = form->findChildren<TSkinSpeedButton*>();
  for (int k = 1; k <= BlockCount; ++k) {
    SCOPED_TRACE(k);
    // The last block is edited in the memo, the others in a single-line editor that FindEditor
    // returns.
    const bool memo = k == BlockCount;
    QWidget* editor = memo ? static_cast<QWidget*>(form->bsSkinMemo1) : form->FindEditor(k);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TagOf(editor), k);
    std::vector<TSkinSpeedButton*> buttons;
    for (TSkinSpeedButton* button : all)
      if (TagOf(button) == k) buttons.push_back(button);
    // Stops the test on any other number, because the loop below indexes ButtonKindTips with the
    // button's position.
    ASSERT_EQ(buttons.size(), std::size(ButtonKindTips));

    // Left to right along an editor's row; down the memo's column.
    std::sort(buttons.begin(), buttons.end(), [memo](const QWidget* a, const QWidget* b) {
      return memo ? a->y() < b->y() : a->x() < b->x();
    });
    QStringList kinds, expected;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      kinds << buttons[i]->toolTip();
      expected << QString::fromUtf8(ButtonKindTips[i]).arg(k);
    }
    // Comparing whole lists checks kind, block number and order at once.
    EXPECT_EQ(kinds, expected);

    const QRect edit = editor->geometry();
    for (const TSkinSpeedButton* button : buttons) {
      SCOPED_TRACE(NameOf(button).toStdString());
      EXPECT_EQ(button->parentWidget(), editor->parentWidget());
      EXPECT_GT(button->x(), edit.right());
      if (memo) {
        EXPECT_EQ(button->x(), buttons.front()->x());
        EXPECT_GE(button->geometry().top(), edit.top());
        EXPECT_LE(button->geometry().bottom(), edit.bottom());
      } else {
        EXPECT_EQ(button->y(), buttons.front()->y());
        // An editor's button need not line up with its edges, but it must cross the row through
        // its middle.
        EXPECT_LE(button->geometry().top(), edit.center().y());
        EXPECT_GE(button->geometry().bottom(), edit.center().y());
      }
    }
  }
}

TEST_F(WindowTest, EveryControlHasItsNameOnceAndTheCommandsLeadTheWindow) {
  // Every speed button exists exactly once, and none other.
  EXPECT_EQ(form->findChildren<TSkinSpeedButton*>().size(), 64);
  for (int n = 1; n <= 64; ++n) {
    ASSERT_NE(form->SpeedButton(n), nullptr) << n;
    EXPECT_EQ(form->SpeedButton(n)->objectName(), QStringLiteral("bsSkinSpeedButton%1").arg(n));
  }
  QStringList names;
  // Stops before BlockCount because the last block has the memo in place of a numbered editor.
  for (int k = 1; k < BlockCount; ++k) names << QStringLiteral("bsSkinEdit%1").arg(k);
  names << QStringLiteral("bsSkinMemo1") << QStringLiteral("bsSkinGroupBox1")
        << QStringLiteral("bsSkinGroupBox2") << QStringLiteral("bsSkinScrollBar1")
        << QStringLiteral("bsSkinScrollBar2") << QStringLiteral("bsSkinScrollBox1");
  for (int n = 1; n <= 64; ++n) names << QStringLiteral("bsSkinSpeedButton%1").arg(n);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    // Searches the whole tree below the form, so a second control of the same name is found even
    // inside another parent.
    const auto matches = form->findChildren<QWidget*>(name);
    ASSERT_EQ(matches.size(), 1);
    EXPECT_TRUE(matches.front()->isVisible());
  }

  // Open, Save, Picture and Print in one row above the blocks, left to
  // right, for no block.
  int left = -1;
  for (int n = 61; n <= 64; ++n) {
    SCOPED_TRACE(n);
    TSkinSpeedButton* button = form->SpeedButton(n);
    EXPECT_EQ(button->parentWidget(), form->ClientArea);
    EXPECT_EQ(TagOf(button), 0);
    EXPECT_EQ(button->y(), form->SpeedButton(61)->y());
    EXPECT_LT(button->geometry().bottom(), form->bsSkinGroupBox1->y());
    EXPECT_GT(button->x(), left);
    // Each button is measured against the one before it, so the four must stand in ascending
    // order.
    left = button->x();
  }
}

TEST_F(WindowTest, WindowHasItsSizeTitleAndFixedBorder) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tovrell"));
  EXPECT_EQ(form->ClientArea->size(), QSize(945, 585));
  // QRect::bottom() is the last row inside the rectangle, so an area that reaches the window's
  // lower edge ends at height - 1.
  EXPECT_EQ(form->ClientArea->geometry().bottom(), form->height() - 1);
  // Equal limits leave no room for resizing.
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(form->pos(), QPoint(506, 206));
}

TEST_F(WindowTest, PreviewSitsInTheScrollBoxAndScrollsByTheSeparateBar) {
  QWidget* paintBox = form->PaintBox1;
  EXPECT_EQ(paintBox->objectName(), QStringLiteral("PaintBox1"));
  EXPECT_EQ(paintBox->size(), QSize(597, 1100));
  EXPECT_EQ(form->bsSkinScrollBox1->widget(), paintBox);
  EXPECT_EQ(paintBox->pos(), QPoint(0, 0));

  // Positions 0..1099 of which 569 show at once: the thumb travels 0..531.
  TSkinScrollBar* bar = form->bsSkinScrollBar2;
  EXPECT_EQ(bar->orientation(), Qt::Vertical);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->tableMax(), 1099);
  // 1099 - 569 + 1 = 531, which is also the 1100 rows of the preview less the 569 that show.
  EXPECT_EQ(bar->maximum(), 1099 - 569 + 1);
  EXPECT_EQ(bar->pageStep(), 569);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->largeChange(), 1);

  bar->setValue(200);
  EXPECT_EQ(paintBox->pos(), QPoint(0, -200));
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // A page step moves by largeChange, which is 1, and not by the pageStep of 569 that sets the
  // thumb's size.
  EXPECT_EQ(bar->value(), 201);
  bar->setValue(bar->maximum());
  // The last row of the preview shows at the bottom of the box.
  EXPECT_EQ(paintBox->mapTo(form->bsSkinScrollBox1, QPoint(0, 1099)).y(), 569);

  // Back to the top, so that any movement after the wheel turn comes from the wheel.
  bar->setValue(0);
  QTest::qWait(0);
  // A wheel turn over the preview.
  QWheelEvent wheel(QPointF(100, 100), paintBox->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(paintBox, &wheel);
  // How far one turn goes is left open; what matters is that the bar moved and the preview
  // followed it.
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(paintBox->pos().y(), -bar->value());
}

TEST_F(WindowTest, TabRunsThroughTheEditorsThenTheMemoAndNothingElseTakesFocus) {
  // Without an active window there is no focus widget, and the calls below would use a null
  // pointer.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->FindEditor(1)->setFocus();
  QStringList visited{QApplication::focusWidget()->objectName()};
  // Nine editors and the memo make ten stops, so the tenth Tab must come back to the first; it
  // also shows that the memo lets Tab through.
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, (QStringList{"bsSkinEdit1", "bsSkinEdit2", "bsSkinEdit3", "bsSkinEdit4", "bsSkinEdit5",
                                  "bsSkinEdit6", "bsSkinEdit7", "bsSkinEdit8", "bsSkinEdit9", "bsSkinMemo1",
                                  "bsSkinEdit1"}));
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
    // The font dialog's buttons are found below the form as well, but they do take the focus and
    // are left out.
    if (!form->bsSkinFontDialog1->isAncestorOf(button)) {
      EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
  }
  EXPECT_EQ(form->bsSkinScrollBar1->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->bsSkinScrollBar2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->bsSkinScrollBox1->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, ButtonsCarryTheirCaptionsAndGlyphs) {
  const std::pair<int, const char*> captions[] = {
      {61, "Открыть"}, {62, "Сохранить"}, {63, "Рисунок"}, {64, "Печать"}};
  for (const auto& [number, caption] : captions)
    EXPECT_EQ(form->SpeedButton(number)->text(), QString::fromUtf8(caption));
  EXPECT_EQ(form->bsSkinGroupBox1->title(), QString::fromUtf8("Заголовок"));
  EXPECT_EQ(form->bsSkinGroupBox2->title(), QString::fromUtf8("Текст"));
  for (int n = 1; n <= 64; ++n) {
    const QIcon icon = form->SpeedButton(n)->icon();
    // An icon that is not null can still draw nothing, which is why its pixels are examined as
    // well.
    ASSERT_FALSE(icon.isNull()) << n;
    // The glyph renders: some pixel is not transparent.
    const QImage image = icon.pixmap(form->SpeedButton(n)->iconSize()).toImage();
    // Ends both loops at the first pixel that is not fully transparent.
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << n;
  }
}

TEST_F(WindowTest, NewDocumentHasTenCentredEmptyBlocksAndAnEmptyPicture) {
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(block(k).Align, AlignCenter);
    // Block 1 starts at 140 and block 10 at 320, one every 20 rows.
    EXPECT_EQ(block(k).Top, 120 + 20 * k);
    EXPECT_EQ(block(k).Text.Length, 0);
    EXPECT_EQ(block(k).Font.Name.view(), "MS Sans Serif");
  }
  EXPECT_TRUE(form->Document.Picture.empty());
  EXPECT_FALSE(form->Document.PictureLoaded);
  // Only the outline: nothing dark inside the face.
  EXPECT_EQ(InkColumns(preview(), 102, 614).first, -1);
}
