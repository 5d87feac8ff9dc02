#include "WindowFixture.h"

#include <QAbstractButton>
#include <QGroupBox>

#include <vector>

namespace {

struct ControlRow {
  QString name;
  QString parent;
  QRect geometry;
  int tag;
};

// The window's layout, transcribed row by row: every control, where it sits
// and which block it edits.
std::vector<ControlRow> ExpectedControls() {
  std::vector<ControlRow> rows = {
      {"bsSkinSpeedButton61", "ClientArea", {8, 8, 73, 32}, 0},
      {"bsSkinSpeedButton62", "ClientArea", {80, 8, 89, 32}, 0},
      {"bsSkinSpeedButton63", "ClientArea", {168, 8, 73, 32}, 0},
      {"bsSkinSpeedButton64", "ClientArea", {240, 8, 73, 32}, 0},
      {"bsSkinGroupBox1", "ClientArea", {8, 50, 305, 129}, 0},
      {"bsSkinGroupBox2", "ClientArea", {8, 186, 305, 393}, 0},
      {"bsSkinMemo1", "bsSkinGroupBox2", {8, 224, 241, 161}, 10},
      {"bsSkinScrollBar1", "ClientArea", {256, 409, 19, 161}, 0},
      {"bsSkinScrollBox1", "ClientArea", {320, 8, 604, 571}, 0},
      {"bsSkinScrollBar2", "ClientArea", {920, 8, 19, 571}, 0},
  };
  struct BlockRow {
    int block, group, y;
    int up, down, left, centre, right, font;
  };
  const BlockRow blockRows[] = {
      {1, 1, 32, 5, 6, 2, 3, 4, 1},        {2, 1, 64, 8, 7, 11, 10, 9, 12},
      {3, 1, 96, 14, 13, 17, 16, 15, 18},  {4, 2, 32, 23, 24, 20, 21, 22, 19},
      {5, 2, 64, 26, 25, 29, 28, 27, 30},  {6, 2, 96, 32, 31, 35, 34, 33, 36},
      {7, 2, 128, 50, 49, 53, 52, 51, 54}, {8, 2, 160, 47, 48, 44, 45, 46, 43},
      {9, 2, 192, 41, 42, 38, 39, 40, 37}, {10, 2, -1, 55, 56, 57, 58, 59, 60},
  };
  const int rowX[] = {136, 160, 192, 216, 240, 272};
  const int memoY[] = {224, 248, 280, 304, 328, 360};
  for (const BlockRow& r : blockRows) {
    const QString group = QStringLiteral("bsSkinGroupBox%1").arg(r.group);
    if (r.y >= 0)
      rows.push_back({QStringLiteral("bsSkinEdit%1").arg(r.block), group, {8, r.y, 121, 23}, r.block});
    const int numbers[] = {r.up, r.down, r.left, r.centre, r.right, r.font};
    for (int kind = 0; kind < 6; ++kind) {
      const QPoint at = r.y >= 0 ? QPoint(rowX[kind], r.y) : QPoint(272, memoY[kind]);
      rows.push_back({QStringLiteral("bsSkinSpeedButton%1").arg(numbers[kind]), group,
                      QRect(at, QSize(25, 25)), r.block});
    }
  }
  return rows;
}

}  // namespace

TEST_F(WindowTest, EveryControlHasTheNameParentGeometryAndTagOfTheLayout) {
  const std::vector<ControlRow> rows = ExpectedControls();
  ASSERT_EQ(rows.size(), 10u + 9u + 60u);
  for (const ControlRow& row : rows) {
    SCOPED_TRACE(row.name.toStdString());
    const auto matches = form->findChildren<QWidget*>(row.name);
    ASSERT_EQ(matches.size(), 1);
    QWidget* control = matches.front();
    ASSERT_NE(control->parentWidget(), nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), row.parent);
    EXPECT_EQ(control->geometry(), row.geometry);
    EXPECT_EQ(TagOf(control), row.tag);
    EXPECT_TRUE(control->isVisible());
  }
  // Every speed button exists exactly once, and none other.
  EXPECT_EQ(form->findChildren<TSkinSpeedButton*>().size(), 64);
  for (int n = 1; n <= 64; ++n)
    EXPECT_EQ(form->SpeedButton(n)->objectName(), QStringLiteral("bsSkinSpeedButton%1").arg(n));
}

TEST_F(WindowTest, WindowHasItsSizeTitleAndFixedBorder) {
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Tovrell"));
  EXPECT_EQ(form->ClientArea->size(), QSize(945, 585));
  EXPECT_EQ(form->ClientArea->geometry().bottom(), form->height() - 1);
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
  EXPECT_EQ(bar->maximum(), 1099 - 569 + 1);
  EXPECT_EQ(bar->pageStep(), 569);
  EXPECT_EQ(bar->singleStep(), 1);
  EXPECT_EQ(bar->largeChange(), 1);

  bar->setValue(200);
  EXPECT_EQ(paintBox->pos(), QPoint(0, -200));
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 201);
  bar->setValue(bar->maximum());
  // The last row of the preview shows at the bottom of the box.
  EXPECT_EQ(paintBox->mapTo(form->bsSkinScrollBox1, QPoint(0, 1099)).y(), 569);

  bar->setValue(0);
  QTest::qWait(0);
  // A wheel turn over the preview.
  QWheelEvent wheel(QPointF(100, 100), paintBox->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(paintBox, &wheel);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(paintBox->pos().y(), -bar->value());
}

TEST_F(WindowTest, TabRunsThroughTheEditorsThenTheMemoAndNothingElseTakesFocus) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->FindEditor(1)->setFocus();
  QStringList visited{QApplication::focusWidget()->objectName()};
  for (int i = 0; i < 10; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(visited, (QStringList{"bsSkinEdit1", "bsSkinEdit2", "bsSkinEdit3", "bsSkinEdit4", "bsSkinEdit5",
                                  "bsSkinEdit6", "bsSkinEdit7", "bsSkinEdit8", "bsSkinEdit9", "bsSkinMemo1",
                                  "bsSkinEdit1"}));
  for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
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
    ASSERT_FALSE(icon.isNull()) << n;
    // The glyph renders: some pixel is not transparent.
    const QImage image = icon.pixmap(form->SpeedButton(n)->iconSize()).toImage();
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) drawn = qAlpha(image.pixel(x, y)) > 0;
    EXPECT_TRUE(drawn) << n;
  }
}

TEST_F(WindowTest, NewDocumentHasTenCentredEmptyBlocksAndAnEmptyPicture) {
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(block(k).Align, AlignCenter);
    EXPECT_EQ(block(k).Top, 120 + 20 * k);
    EXPECT_EQ(block(k).Text.Length, 0);
    EXPECT_EQ(block(k).Font.Name.view(), "MS Sans Serif");
  }
  EXPECT_TRUE(form->Document.Picture.empty());
  EXPECT_FALSE(form->Document.PictureLoaded);
  // Only the outline: nothing dark inside the face.
  EXPECT_EQ(InkColumns(preview(), 102, 614).first, -1);
}
