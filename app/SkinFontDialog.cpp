/*
 * Lets the user edit a copy of a font and hands it back only on confirmation. Execute makes the
 * controls on the first showing, loads Font into them, runs the dialog modally and reads them back
 * through editedFont; a cancelled run leaves Font as it was. A change in a style, the face, the
 * size or the colour leads to updateSample, which reads the controls through the same editedFont,
 * so the sample follows what would be returned. Loading, sampling and the colour picker share
 * lastColour_, the latest real colour, which stands in while the list is on its "Other..." entry.
 */
#include "SkinFontDialog.h"

#include "ErrorBox.h"
#include "ModalDialog.h"

#include "FontDescription.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace tovrell {

namespace {

// Windows character-set codes as a font record stores them.
constexpr std::array<std::pair<int, const char*>, 17> Charsets{{
    {0, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Western")},
    {1, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Default")},
    {2, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Symbol")},
    {128, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Japanese")},
    {129, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Hangul")},
    {134, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Chinese (simplified)")},
    {136, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Chinese (traditional)")},
    {161, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Greek")},
    {162, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Turkish")},
    {163, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Vietnamese")},
    {177, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Hebrew")},
    {178, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Arabic")},
    {186, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Baltic")},
    {204, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Cyrillic")},
    {222, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Thai")},
    {238, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Central European")},
    {255, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "OEM/DOS")},
}};

// Colour values 0x00BBGGRR, and the window-text system colour a new font has.
constexpr std::array<std::pair<std::uint32_t, const char*>, 17> Colours{{
    {0x000000, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Black")},
    {0x000080, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Maroon")},
    {0x008000, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Green")},
    {0x008080, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Olive")},
    {0x800000, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Navy")},
    {0x800080, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Purple")},
    {0x808000, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Teal")},
    {0x808080, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Gray")},
    {0xC0C0C0, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Silver")},
    {0x0000FF, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Red")},
    {0x00FF00, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Lime")},
    {0x00FFFF, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Yellow")},
    {0xFF0000, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Blue")},
    {0xFF00FF, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Fuchsia")},
    {0xFFFF00, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Aqua")},
    {0xFFFFFF, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "White")},
    {0xFF000008, QT_TRANSLATE_NOOP("tovrell::TSkinFontDialog", "Window text")},
}};

constexpr int OtherColour = 0x7FFFFFFF;  // not a colour value: the "Other..." entry

QIcon Swatch(const QColor& colour) {
  QPixmap pixmap(14, 14);
  pixmap.fill(colour);
  return QIcon(pixmap);
}

}  // namespace

TSkinFontDialog::TSkinFontDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("bsSkinFontDialog1"));
  setWindowTitle(tr("Font"));
  setModal(true);
}

// face_ doubles as the mark that the controls exist, so later showings reuse them. Methods that
// can run before the first showing test it for null.
void TSkinFontDialog::build() {
  if (face_) return;
  face_ = new QComboBox(this);
  face_->setObjectName(QStringLiteral("FaceBox"));
  face_->setEditable(true);
  face_->addItems(QFontDatabase::families());
  // A typed face name stays in the edit field only; Enter does not add it to the list of installed
  // families.
  face_->setInsertPolicy(QComboBox::NoInsert);

  charset_ = new QComboBox(this);
  charset_->setObjectName(QStringLiteral("CharsetBox"));
  // The table only marks its names for translation; tr() looks them up here, under the same
  // context. The code travels as item data, which is what selectData searches and editedFont
  // reads.
  for (const auto& [code, name] : Charsets) charset_->addItem(tr(name), code);

  color_ = new QComboBox(this);
  color_->setObjectName(QStringLiteral("ColorBox"));
  // The value is kept as a signed int, the type selectData searches for. "Window text",
  // 0xFF000008, is therefore held as -16777208.
  for (const auto& [value, name] : Colours)
    color_->addItem(Swatch(ColorValueToQColor(static_cast<std::int32_t>(value))), tr(name),
                    static_cast<int>(value));
  // This entry must stay last: selectData puts unlisted colours just before it.
  color_->addItem(tr("Other..."), OtherColour);

  size_ = new QSpinBox(this);
  size_->setObjectName(QStringLiteral("SizeBox"));
  size_->setRange(1, MaxFontPoints);
  size_->setSuffix(tr(" pt"));

  auto* styles = new QGroupBox(tr("Style"), this);
  auto* stylesLayout = new QVBoxLayout(styles);
  // Connecting here, before sample_ exists, does no harm: the boxes start unchecked and nothing
  // toggles them during build.
  auto makeBox = [&](const char* name, const QString& text) {
    auto* box = new QCheckBox(text, styles);
    box->setObjectName(QString::fromLatin1(name));
    stylesLayout->addWidget(box);
    connect(box, &QCheckBox::toggled, this, &TSkinFontDialog::updateSample);
    return box;
  };
  bold_ = makeBox("BoldBox", tr("Bold"));
  italic_ = makeBox("ItalicBox", tr("Italic"));
  underline_ = makeBox("UnderlineBox", tr("Underline"));
  strikeOut_ = makeBox("StrikeOutBox", tr("Strike-out"));

  sample_ = new QLabel(QStringLiteral("AaBbYyZz АаБбЯя"), this);
  sample_->setObjectName(QStringLiteral("Sample"));
  sample_->setAlignment(Qt::AlignCenter);
  sample_->setMinimumSize(260, 70);

  auto* form = new QFormLayout;
  form->addRow(tr("Font:"), face_);
  form->addRow(tr("Script:"), charset_);
  form->addRow(tr("Colour:"), color_);
  form->addRow(tr("Size:"), size_);
  auto* sampleBox = new QGroupBox(tr("Sample"), this);
  auto* sampleLayout = new QVBoxLayout(sampleBox);
  sampleLayout->addWidget(sample_);
  auto* top = new QHBoxLayout;
  top->addLayout(form, 1);
  top->addWidget(styles);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TSkinFontDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(sampleBox);
  layout->addWidget(buttons);

  // The face and size are connected only once every control exists, since updateSample reads them
  // all and filling the face list earlier already changes its text.
  connect(face_, &QComboBox::currentTextChanged, this, &TSkinFontDialog::updateSample);
  connect(size_, &QSpinBox::valueChanged, this, &TSkinFontDialog::updateSample);
  // activated comes only from the user's choice, so the setCurrentIndex calls in selectData cannot
  // open the picker again. The picker runs before the sample is refreshed, so that the sample gets
  // the colour it settled on.
  connect(color_, &QComboBox::activated, this, [this] {
    if (color_->currentData().toInt() == OtherColour) pickOtherColour();
    updateSample();
  });
}

// Blocks until the dialog closes. Font is loaded afresh each time, so edits left over from a
// cancelled showing do not come back.
bool TSkinFontDialog::Execute() {
  build();
  load(Font);
  // Every showing starts at the face, not where the last one was left.
  face_->setFocus(Qt::OtherFocusReason);
  if (tovrell::ExecModal(*this) != QDialog::Accepted) return false;
  Font = editedFont();
  return true;
}

void TSkinFontDialog::accept() {
  // A face the document cannot store is refused here, as the command line
  // refuses it, rather than stored with question marks.
  const QByteArray name = face_ ? face_->currentText().trimmed().toUtf8() : QByteArray();
  // When the check fails the dialog stays open with the user's entries intact. The name is trimmed
  // as in editedFont, so what is checked is what would be stored.
  if (!RunGuarded(this, [&] { StoredFaceName(std::string_view(name.constData(), name.size())); })) return;
  QDialog::accept();
}

// Selects the entry whose data is `value`, adding one labelled `otherText` if there is none. With
// the 17 named colours and "Other..." the list counts 18, so a first custom colour goes in at
// index 17 and "Other..." moves to 18; an unlisted character set goes at the very end. Added
// entries stay for later showings and are found again by their value.
void TSkinFontDialog::selectData(QComboBox* box, int value, const QString& otherText) {
  int index = box->findData(value);
  if (index < 0) {
    // A value the list does not name (from a document) stays choosable as it is.
    box->insertItem(box->count() - (box == color_ ? 1 : 0), otherText, value);
    index = box->findData(value);
  }
  box->setCurrentIndex(index);
}

void TSkinFontDialog::load(const TFont& font) {
  // Keeps the sample from being drawn from a mix of the old and new font. The style boxes are not
  // blocked and may refresh it as they change, so they are set after the colour: updateSample
  // copies the list's colour into lastColour_, and an old one would overwrite the value just
  // loaded.
  const QSignalBlocker blockers[] = {QSignalBlocker(face_), QSignalBlocker(size_)};
  face_->setEditText(font.Name);
  selectData(charset_, font.Charset, tr("Character set %1").arg(font.Charset));
  lastColour_ = font.Color;
  selectData(color_, font.Color, tr("Custom"));
  // The spin box clamps to 1..MaxFontPoints, so a size outside that range is shown, and on
  // confirmation returned, as the nearest limit.
  size_->setValue(font.size());
  bold_->setChecked(font.Bold);
  italic_->setChecked(font.Italic);
  underline_->setChecked(font.Underline);
  strikeOut_->setChecked(font.StrikeOut);
  updateSample();
}

// Runs while the list stands on "Other..." and always moves it off again, to the colour picked or
// back to the one before. From Red, choosing "Other..." and cancelling selects Red again.
void TSkinFontDialog::pickOtherColour() {
  QColorDialog picker(ColorValueToQColor(lastColour_), this);
  picker.setObjectName(QStringLiteral("ColourDialog"));
  picker.setWindowTitle(tr("Colour"));
  const QColor chosen = tovrell::ExecModal(picker) == QDialog::Accepted ? picker.selectedColor() : QColor();
  // Cancelling is turned into an invalid colour above, so both ways of ending without a choice
  // meet here.
  if (!chosen.isValid()) {
    selectData(color_, lastColour_, tr("Custom"));
    return;
  }
  lastColour_ = ColorValueOf(chosen.red(), chosen.green(), chosen.blue());
  // A picked colour that the list already holds selects that entry instead of adding a second one.
  selectData(color_, lastColour_, tr("Custom"));
}

TFont TSkinFontDialog::editedFont() const {
  // Starting from Font carries through whatever the controls do not show.
  TFont font = Font;
  if (!face_) return font;
  const QString name = face_->currentText().trimmed();
  // An emptied face field keeps the face of Font.
  if (!name.isEmpty()) font.Name = name;
  font.Charset = static_cast<std::uint8_t>(charset_->currentData().toInt());
  const int colour = color_->currentData().toInt();
  // The "Other..." marker must not get into a font, so the last real colour replaces it.
  font.Color = colour == OtherColour ? lastColour_ : colour;
  font.setSize(size_->value());
  font.Bold = bold_->isChecked();
  font.Italic = italic_->isChecked();
  font.Underline = underline_->isChecked();
  font.StrikeOut = strikeOut_->isChecked();
  return font;
}

void TSkinFontDialog::updateSample() {
  const TFont font = editedFont();
  // Skipping the marker is what lets pickOtherColour start from the previous colour and return to
  // it.
  if (const int colour = color_->currentData().toInt(); colour != OtherColour) lastColour_ = colour;
  sample_->setFont(font.toQFont());
  // The text colour goes into the label's own style sheet, while the face, size and styles come
  // from setFont above.
  sample_->setStyleSheet(QStringLiteral("QLabel { background: white; color: %1; border: 1px solid #4b5058; }")
                             .arg(font.color().name()));
}

}  // namespace tovrell
