/*
 * Lets the user set the scale, offset and quality of printing, and try the placement on a test
 * page. Execute copies the values from the print setup into the controls, runs the dialog and
 * writes them back only when it is accepted. shownPlacement and shownQuality read the controls as
 * they stand, which serves both that final write and a test page printed while the dialog is open.
 */
#include "PageSetupDialog.h"

#include "Envelope.h"
#include "ErrorBox.h"
#include "ModalDialog.h"
#include "PrintSetupDialog.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tovrell {

namespace {

// Offsets run the same distance either way from zero, in tenths of a millimetre, with the arrows
// moving by 0.5. The suffix names its translation context outright, because a free function has no
// tr() of the dialog's class.
QDoubleSpinBox* MakeOffsetBox(const char* name, QWidget* parent) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setRange(-LargestOffsetMm, LargestOffsetMm);
  box->setDecimals(1);
  box->setSingleStep(0.5);
  //: English: " mm"
  box->setSuffix(QCoreApplication::translate("TPageSetupDialog", " мм"));
  return box;
}

}  // namespace

TPageSetupDialog::TPageSetupDialog(TPrintSetupDialog& setup, QWidget* parent)
    : QDialog(parent), setup_(setup) {
  setObjectName(QStringLiteral("PageSetupDialog"));
  //: English: Page setup
  setWindowTitle(tr("Параметры страницы"));
  setModal(true);

  //: English: Scale
  auto* scale = new QGroupBox(tr("Масштаб"), this);
  //: English: Fit to page
  fit_ = new QRadioButton(tr("По размеру страницы"), scale);
  fit_->setObjectName(QStringLiteral("fitToPage"));
  //: English: Actual size
  actual_ = new QRadioButton(tr("Фактический размер"), scale);
  actual_->setObjectName(QStringLiteral("actualSize"));
  // Radio buttons with the same parent exclude one another. Each pair has its own group box as
  // parent, so choosing a scale leaves the quality alone.
  auto* scaleLayout = new QVBoxLayout(scale);
  scaleLayout->addWidget(fit_);
  scaleLayout->addWidget(actual_);

  //: English: Offset
  auto* offset = new QGroupBox(tr("Сдвиг"), this);
  right_ = MakeOffsetBox("offsetRight", offset);
  down_ = MakeOffsetBox("offsetDown", offset);
  auto* offsetLayout = new QFormLayout(offset);
  //: English: Right:
  offsetLayout->addRow(tr("Вправо:"), right_);
  //: English: Down:
  offsetLayout->addRow(tr("Вниз:"), down_);

  //: English: Print quality
  auto* quality = new QGroupBox(tr("Качество печати"), this);
  exactPixels_ = new QRadioButton(QualityName(TPrintQuality::ExactPixels), quality);
  exactPixels_->setObjectName(QStringLiteral("exactPixels"));
  sharp_ = new QRadioButton(QualityName(TPrintQuality::Sharp), quality);
  sharp_->setObjectName(QStringLiteral("sharp"));
  auto* qualityLayout = new QVBoxLayout(quality);
  qualityLayout->addWidget(exactPixels_);
  qualityLayout->addWidget(sharp_);

  //: English: Test page
  auto* testPage = new QPushButton(tr("Пробная страница"), this);
  testPage->setObjectName(QStringLiteral("testPageButton"));
  //: English: OK
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  //: English: Cancel
  auto* cancel = new QPushButton(tr("Отмена"), this);
  cancel->setObjectName(QStringLiteral("cancelButton"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(testPage);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scale);
  layout->addWidget(offset);
  layout->addWidget(quality);
  layout->addLayout(buttons);

  // Printing a test page neither closes the dialog nor stores anything in the setup.
  connect(testPage, &QPushButton::clicked, this, &TPageSetupDialog::PrintTestPage);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Positive values go right and down, so 2.5 and -1.0 give the point (2.5, -1.0), a shift to the
// right and up. Fit is the answer whenever the actual size button is not checked.
TPagePlacement TPageSetupDialog::shownPlacement() const {
  return {actual_->isChecked() ? TPrintScale::Actual : TPrintScale::Fit,
          QPointF(right_->value(), down_->value())};
}

// Any value other than Sharp gets the exact pixels name, the same fallback that shownQuality uses.
QString TPageSetupDialog::QualityName(TPrintQuality quality) {
  if (quality == TPrintQuality::Sharp)
    //: English: Sharp
    return tr("Чётко");
  //: English: Exact pixels
  return tr("Как на экране");
}

TPrintQuality TPageSetupDialog::shownQuality() const {
  return sharp_->isChecked() ? TPrintQuality::Sharp : TPrintQuality::ExactPixels;
}

// The controls are filled anew on each run, so edits from a cancelled run do not come back. The
// boxes round to one decimal: a stored offset of 2.34 shows as 2.3, and accepting the dialog
// stores 2.3.
bool TPageSetupDialog::Execute() {
  const TPagePlacement& current = setup_.placement();
  (current.Scale == TPrintScale::Actual ? actual_ : fit_)->setChecked(true);
  right_->setValue(current.OffsetMm.x());
  down_->setValue(current.OffsetMm.y());
  (setup_.quality() == TPrintQuality::Sharp ? sharp_ : exactPixels_)->setChecked(true);
  if (tovrell::ExecModal(*this) != QDialog::Accepted) return false;
  setup_.setPlacement(shownPlacement());
  setup_.setQuality(shownQuality());
  // Comes after both setters, so the setup already holds the new placement and quality.
  setup_.Remember();
  return true;
}

void TPageSetupDialog::PrintTestPage() {
  // With the placement as shown, so a user can try an offset before keeping it.
  RunGuarded(this, [this] {
    // Only the printer is taken from the setup. The placement comes from the controls, and the
    // chosen quality is not passed on, so the page shows position and scale alone.
    setup_.UsePrinter();
    PrintBitmap(setup_.printer(), CalibrationImage(PrintSurfaceSize), 100, shownPlacement());
  });
}

}  // namespace tovrell
