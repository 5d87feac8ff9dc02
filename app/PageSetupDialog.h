#pragma once
// The page setup of the window menu: the envelope fitted to the page or at
// its actual size, an offset right and down in millimetres, the print
// quality, and a test page that prints a calibration mark as the envelope
// would be placed.

#include "Printing.h"

#include <QDialog>

class QDoubleSpinBox;
class QPushButton;
class QRadioButton;

namespace tovrell {
class TPrintSetupDialog;

class TPageSetupDialog : public QDialog {
  Q_OBJECT
 public:
  // Edits the placement kept by `setup`, whose printer prints the test page.
  TPageSetupDialog(TPrintSetupDialog& setup, QWidget* parent);

  // Shows the dialog on the current placement and quality; when confirmed,
  // those shown become current and are remembered. True when confirmed.
  bool Execute();

  // The placement the controls show.
  TPagePlacement shownPlacement() const;
  TPrintQuality shownQuality() const;

  // The quality's name as the dialog shows it.
  static QString QualityName(TPrintQuality quality);

 private:
  void PrintTestPage();

  TPrintSetupDialog& setup_;
  QRadioButton* fit_ = nullptr;
  QRadioButton* actual_ = nullptr;
  QDoubleSpinBox* right_ = nullptr;
  QDoubleSpinBox* down_ = nullptr;
  QRadioButton* exactPixels_ = nullptr;
  QRadioButton* sharp_ = nullptr;
};

}  // namespace tovrell
