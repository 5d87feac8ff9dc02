/*
 * Opens the font dialog through the blocks' font buttons and checks what reaches the block's
 * TFontRecord. A handler registered with dialogs.on works the controls while the dialog is open,
 * so it has to be in place before the click. After the click returns, the stored record and, in
 * some tests, the preview show whether the choice was taken over. FontControls gathers the widgets
 * that the handlers share.
 */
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

// The font dialog's controls, found by their names.
struct FontControls {
  explicit FontControls(QDialog& dialog)
      : face(ControlOf<QComboBox>(dialog, "FaceBox")),
        charset(ControlOf<QComboBox>(dialog, "CharsetBox")),
        colour(ControlOf<QComboBox>(dialog, "ColorBox")),
        size(ControlOf<QSpinBox>(dialog, "SizeBox")),
        bold(ControlOf<QCheckBox>(dialog, "BoldBox")),
        sample(ControlOf<QLabel>(dialog, "Sample")) {}
  // Has to be asserted before the pointers are used, since any of them is null when its control
  // was not found.
  bool found() const { return face && charset && colour && size && bold && sample; }

  // The dialog keeps ownership of these widgets, so the pointers are for use inside the handler
  // only.
  QComboBox* face;
  QComboBox* charset;
  QComboBox* colour;
  QSpinBox* size;
  QCheckBox* bold;
  QLabel* sample;
};

// Compares the whole record, including bytes that no field comparison would look at, so
// "unchanged" is meant strictly.
bool SameBytes(const TFontRecord& a, const TFontRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST_F(WindowTest, FontDialogShowsTheBlocksFontAndCancelKeepsIt) {
  // A copy, not a reference: it must keep the old font while the dialog works on the block.
  const TFontRecord before = block(2).Font;
  dialogs.on(FontDialog, [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Font"));
    const FontControls controls(dialog);
    ASSERT_TRUE(controls.found());
    EXPECT_EQ(controls.face->currentText(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(controls.size->value(), 8);
    EXPECT_FALSE(controls.bold->isChecked());
    // Pick something else, then cancel.
    controls.face->setEditText(QStringLiteral("Liberation Serif"));
    controls.bold->click();
    controls.size->setValue(20);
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
  // Forty rows leave room for the larger font. They reach into block 7, which starts 20 rows
  // lower, but that block is empty and adds no ink.
  const auto narrow = InkColumns(preview(), block(6).Top, block(6).Top + 40);
  dialogs.on(FontDialog, [](QDialog& dialog) {
    const FontControls controls(dialog);
    ASSERT_TRUE(controls.found());
    controls.face->setEditText(QStringLiteral("Liberation Serif"));
    controls.size->setValue(20);
    test_support::Click(dialog, "BoldBox");
    test_support::Click(dialog, "UnderlineBox");
    controls.colour->setCurrentIndex(controls.colour->findText(QStringLiteral("Red")));
    // A value above 20 shows that the size is not taken as a pixel count: 20 points at 96 dpi come
    // to about 27 pixels.
    EXPECT_GT(controls.sample->font().pixelSize(), 20);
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
  // Equal neighbours alone could both have changed; together with the size of 8 below, this shows
  // that the new font reached neither.
  EXPECT_TRUE(SameBytes(block(5).Font, block(7).Font));
  EXPECT_EQ(block(5).Font.Size, 8);
  const auto wide = InkColumns(preview(), block(6).Top, block(6).Top + 40);
  EXPECT_GT(wide.second - wide.first, narrow.second - narrow.first);
}

TEST_F(WindowTest, FontDialogStartsAtTheFaceEveryTime) {
  QStringList focused;
  dialogs.on(FontDialog, [&](QDialog& dialog) {
    focused << (dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString());
    // Moves the focus away before closing, so a dialog that kept its last focus would show SizeBox
    // at the second opening.
    if (auto* size = ControlOf(dialog, "SizeBox")) size->setFocus();
    test_support::PressCancel(dialog);
  });
  click(1);
  click(19);
  EXPECT_EQ(focused, (QStringList{"FaceBox", "FaceBox"}));
}

TEST_F(WindowTest, FontDialogOffersFaceCharsetColourSizeStylesAndSample) {
  dialogs.on(FontDialog, [](QDialog& dialog) {
    const FontControls controls(dialog);
    ASSERT_TRUE(controls.found());
    EXPECT_GT(controls.face->count(), 0);
    // findData gives -1 for a missing entry, so 0 or more means it is offered, wherever it stands
    // in the list.
    EXPECT_GE(controls.charset->findData(204), 0);
    EXPECT_GE(controls.colour->findData(static_cast<int>(0xFF000008u)), 0);
    for (const char* name : {"BoldBox", "ItalicBox", "UnderlineBox", "StrikeOutBox"})
      if (auto* box = ControlOf<QCheckBox>(dialog, name)) {
        EXPECT_FALSE(box->text().isEmpty()) << name;
      }
    EXPECT_FALSE(controls.sample->text().isEmpty());
    test_support::PressCancel(dialog);
  });
  click(1);
  EXPECT_EQ(dialogs.shown(FontDialog), 1);
}

TEST_F(WindowTest, OtherColourIsPickedInTheColourDialog) {
  // This dialog opens while the font dialog's handler is still running, so its own handler must be
  // registered beforehand too.
  dialogs.on(QStringLiteral("ColourDialog"), [](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Colour"));
    static_cast<QColorDialog&>(dialog).setCurrentColor(QColor(0x12, 0x34, 0x56));
    QTest::keyClick(&dialog, Qt::Key_Return);
  });
  dialogs.on(FontDialog, [](QDialog& dialog) {
    const FontControls controls(dialog);
    ASSERT_TRUE(controls.found());
    QTest::keyClick(controls.colour, Qt::Key_End);  // "Other..."
    test_support::PressOk(dialog);
  });
  click(12);  // Font of block 2
  EXPECT_EQ(dialogs.shown(QStringLiteral("ColourDialog")), 1);
  // Red is stored in the lowest byte, so the picked 0x12, 0x34, 0x56 reads back as 0x563412.
  EXPECT_EQ(block(2).Font.Color, 0x563412);
}

// A face the document cannot store is refused with the command line's words,
// and the dialog stays open to correct it; nothing is stored with '?'.
TEST_F(WindowTest, AFaceNameTheDocumentCannotStoreIsRefused) {
  const TFontRecord before = block(3).Font;
  bool stillOpen = false;
  dialogs.on(FontDialog, [&](QDialog& dialog) {
    const FontControls controls(dialog);
    ASSERT_TRUE(controls.found());
    controls.face->setEditText(QStringLiteral("Ærø Sans"));
    test_support::PressOk(dialog);
    // Noted between OK and Cancel, because the dialog is closed by the time the test body goes on.
    stillOpen = dialog.isVisible();
    test_support::PressCancel(dialog);
  });
  click(18);  // Font of block 3
  EXPECT_TRUE(stillOpen);
  // The first character that does not fit is named; the "ø" after it is not mentioned.
  EXPECT_EQ(errors, QStringList{QStringLiteral("the face name cannot hold \"Æ\" (U+00C6) in Windows-1251.")});
  errors.clear();
  EXPECT_TRUE(SameBytes(block(3).Font, before));
}
