#include "WindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <cstring>

namespace {

// Runs the font dialog without a modal loop for as long as it lives.
class ScriptedFontDialog {
public:
  explicit ScriptedFontDialog(TSkinFontDialog::TExecHook script)
      : previous_(TSkinFontDialog::SetExecHook(std::move(script))) {}
  ~ScriptedFontDialog() { TSkinFontDialog::SetExecHook(previous_); }

private:
  TSkinFontDialog::TExecHook previous_;
};

bool SameBytes(const TFontRecord& a, const TFontRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(WindowTest, FontDialogShowsTheBlocksFontAndCancelKeepsIt) {
  const TFontRecord before = block(2).Font;
  int shown = 0;
  ScriptedFontDialog script([&](TSkinFontDialog& dialog) {
    ++shown;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Font"));
    EXPECT_EQ(dialog.faceBox()->currentText(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(dialog.sizeBox()->value(), 8);
    EXPECT_FALSE(dialog.boldBox()->isChecked());
    // Pick something else, then cancel.
    dialog.faceBox()->setEditText(QStringLiteral("Liberation Serif"));
    dialog.boldBox()->setChecked(true);
    dialog.sizeBox()->setValue(20);
    return int(QDialog::Rejected);
  });
  const QImage image = preview();
  click(12);  // Font of block 2
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(SameBytes(block(2).Font, before));
  EXPECT_EQ(preview(), image);
}

TEST_F(WindowTest, ConfirmedFontDialogChangesOnlyItsBlock) {
  form->FindEditor(6)->setText(QStringLiteral("HHHH"));
  const auto narrow = InkColumns(preview(), block(6).Top, block(6).Top + 40);
  ScriptedFontDialog script([&](TSkinFontDialog& dialog) {
    dialog.faceBox()->setEditText(QStringLiteral("Liberation Serif"));
    dialog.sizeBox()->setValue(20);
    dialog.boldBox()->setChecked(true);
    dialog.underlineBox()->setChecked(true);
    dialog.colorBox()->setCurrentIndex(dialog.colorBox()->findText(QStringLiteral("Red")));
    EXPECT_GT(dialog.sample()->font().pixelSize(), 20);
    return int(QDialog::Accepted);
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
  ScriptedFontDialog script([&](TSkinFontDialog& dialog) {
    focused << dialog.focusWidget()->objectName();
    dialog.sizeBox()->setFocus();
    return int(QDialog::Rejected);
  });
  click(1);
  click(19);
  EXPECT_EQ(focused, (QStringList{"FaceBox", "FaceBox"}));
}

TEST_F(WindowTest, FontDialogOffersFaceCharsetColourSizeStylesAndSample) {
  TSkinFontDialog* dialog = form->bsSkinFontDialog1;
  EXPECT_EQ(dialog->objectName(), QStringLiteral("bsSkinFontDialog1"));
  EXPECT_GT(dialog->faceBox()->count(), 0);
  EXPECT_GE(dialog->charsetBox()->findData(204), 0);
  EXPECT_GE(dialog->colorBox()->findData(static_cast<int>(0xFF000008u)), 0);
  for (QCheckBox* box : {dialog->boldBox(), dialog->italicBox(), dialog->underlineBox(), dialog->strikeOutBox()})
    EXPECT_FALSE(box->text().isEmpty());
  EXPECT_FALSE(dialog->sample()->text().isEmpty());
}
