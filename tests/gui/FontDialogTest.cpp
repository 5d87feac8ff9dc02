#include "WindowFixture.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <cstring>

namespace {

using test_support::ControlOf;

const QString FontDialog = QStringLiteral("bsSkinFontDialog1");

bool SameBytes(const TFontRecord& a, const TFontRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(WindowTest, FontDialogShowsTheBlocksFontAndCancelKeepsIt) {
  const TFontRecord before = block(2).Font;
  dialogs.on(FontDialog, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Font"));
    auto* face = ControlOf<QComboBox>(dialog, "FaceBox");
    auto* size = ControlOf<QSpinBox>(dialog, "SizeBox");
    auto* bold = ControlOf<QCheckBox>(dialog, "BoldBox");
    ASSERT_TRUE(face && size && bold);
    EXPECT_EQ(face->currentText(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(size->value(), 8);
    EXPECT_FALSE(bold->isChecked());
    // Pick something else, then cancel.
    face->setEditText(QStringLiteral("Liberation Serif"));
    bold->click();
    size->setValue(20);
    test_support::PressCancel(dialog);
  });
  const QImage image = preview();
  click(12);  // Font of block 2
  EXPECT_EQ(dialogs.shown(FontDialog), 1);
  EXPECT_TRUE(SameBytes(block(2).Font, before));
  EXPECT_EQ(preview(), image);
}

TEST_F(WindowTest, ConfirmedFontDialogChangesOnlyItsBlock) {
  form->FindEditor(6)->setText(QStringLiteral("HHHH"));
  const auto narrow = InkColumns(preview(), block(6).Top, block(6).Top + 40);
  dialogs.on(FontDialog, [](QDialog& dialog) {
    auto* face = ControlOf<QComboBox>(dialog, "FaceBox");
    auto* size = ControlOf<QSpinBox>(dialog, "SizeBox");
    auto* colour = ControlOf<QComboBox>(dialog, "ColorBox");
    auto* sample = ControlOf<QLabel>(dialog, "Sample");
    ASSERT_TRUE(face && size && colour && sample);
    face->setEditText(QStringLiteral("Liberation Serif"));
    size->setValue(20);
    test_support::Click(dialog, "BoldBox");
    test_support::Click(dialog, "UnderlineBox");
    colour->setCurrentIndex(colour->findText(QStringLiteral("Red")));
    EXPECT_GT(sample->font().pixelSize(), 20);
    test_support::PressOk(dialog);
  });
  click(36);  // Font of block 6
  const TFontRecord& font = block(6).Font;
  EXPECT_EQ(font.Name.view(), "Liberation Serif");
  EXPECT_EQ(font.Size, 20);
  EXPECT_EQ(font.Bold, 1);
  EXPECT_EQ(font.Italic, 0);
  EXPECT_EQ(font.Underline, 1);
  EXPECT_EQ(font.Color, 0x0000FF);
  EXPECT_TRUE(SameBytes(block(5).Font, block(7).Font));
  EXPECT_EQ(block(5).Font.Size, 8);
  const auto wide = InkColumns(preview(), block(6).Top, block(6).Top + 40);
  EXPECT_GT(wide.second - wide.first, narrow.second - narrow.first);
}

TEST_F(WindowTest, FontDialogStartsAtTheFaceEveryTime) {
  QStringList focused;
  dialogs.on(FontDialog, [&](QDialog& dialog) {
    focused << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
    if (auto* size = ControlOf(dialog, "SizeBox")) size->setFocus();
    test_support::PressCancel(dialog);
  });
  click(1);
  click(19);
  EXPECT_EQ(focused, (QStringList{"FaceBox", "FaceBox"}));
}

TEST_F(WindowTest, FontDialogOffersFaceCharsetColourSizeStylesAndSample) {
  dialogs.on(FontDialog, [](QDialog& dialog) {
    auto* face = ControlOf<QComboBox>(dialog, "FaceBox");
    auto* charset = ControlOf<QComboBox>(dialog, "CharsetBox");
    auto* colour = ControlOf<QComboBox>(dialog, "ColorBox");
    auto* sample = ControlOf<QLabel>(dialog, "Sample");
    ASSERT_TRUE(face && charset && colour && sample);
    EXPECT_GT(face->count(), 0);
    EXPECT_GE(charset->findData(204), 0);
    EXPECT_GE(colour->findData(static_cast<int>(0xFF000008u)), 0);
    for (const char* name : {"BoldBox", "ItalicBox", "UnderlineBox", "StrikeOutBox"})
      if (auto* box = ControlOf<QCheckBox>(dialog, name)) EXPECT_FALSE(box->text().isEmpty()) << name;
    EXPECT_FALSE(sample->text().isEmpty());
    test_support::PressCancel(dialog);
  });
  click(1);
  EXPECT_EQ(dialogs.shown(FontDialog), 1);
}

TEST_F(WindowTest, OtherColourIsPickedInTheColourDialog) {
  dialogs.on(QStringLiteral("ColourDialog"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Colour"));
    static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x12, 0x34, 0x56));
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  dialogs.on(FontDialog, [](QDialog& dialog) {
    auto* colour = ControlOf<QComboBox>(dialog, "ColorBox");
    ASSERT_NE(colour, nullptr);
    QTest::keyClick(colour, Qt::Key_End);  // "Other..."
    test_support::PressOk(dialog);
  });
  click(12);  // Font of block 2
  EXPECT_EQ(dialogs.shown(QStringLiteral("ColourDialog")), 1);
  EXPECT_EQ(block(2).Font.Color, 0x563412);
}
