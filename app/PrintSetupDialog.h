#pragma once
// The small print-setup dialog, component bsSkinSmallPrintDialog1 of the
// window: the list of printers, the chosen printer's properties, OK and
// Cancel. It owns the current printer, which lives as long as the window and
// keeps the choice made here from one print command to the next, and the
// envelope's placement on the page and print quality; all are remembered
// between runs.

#include "Printing.h"

#include <QDialog>
#include <QPageLayout>
#include <QPrinter>
#include <QString>

#include <memory>

class QListWidget;
class QPushButton;

namespace tovrell {

class TPrintSetupDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintSetupDialog(QWidget* parent = nullptr);
  ~TPrintSetupDialog() override;

  // The current printer: the one remembered from an earlier run, else the
  // system's default, until a printer is chosen here.
  QPrinter& printer() { return *printer_; }

  // Sets up the current printer on first use, and again when it went away.
  // Throws EPrinter when there is no printer to fall back on.
  void UsePrinter();

  // The envelope's placement on the page, as the page setup leaves it.
  const TPagePlacement& placement() const { return placement_; }
  void setPlacement(const TPagePlacement& placement) { placement_ = placement; }
  // How the envelope reaches the paper, as the page setup leaves it.
  TPrintQuality quality() const { return quality_; }
  void setQuality(TPrintQuality quality) { quality_ = quality; }

  // Keeps the printer, the paper and orientation chosen in its properties,
  // the placement and the quality for the next run.
  void Remember() const;

  // Shows the dialog; true when it was confirmed. A printer chosen in the list
  // becomes current at once; cancelling puts back the printer that was
  // current before and discards the properties changed meanwhile. Properties
  // shows the chosen printer's page settings, dialog "printerProperties".
  bool Execute();

 private:
  struct Settings {
    QString PrinterName;
    QPageLayout PageLayout;
    QPrinter::ColorMode ColorMode = QPrinter::Color;
    QPrinter::DuplexMode Duplex = QPrinter::DuplexNone;
    int CopyCount = 1;
    bool Collate = true;
    QPrinter::PaperSource PaperSource = QPrinter::Auto;
    bool PaperChosen = false;
  };
  Settings Save() const;
  void Restore(const Settings& settings);
  void FillPrinterList();
  void ChoosePrinter(int row);
  void ShowProperties();

  std::unique_ptr<QPrinter> printer_;
  bool printerSet_ = false;
  // The paper was chosen in the properties rather than the printer's own.
  bool paperChosen_ = false;
  TPagePlacement placement_;
  TPrintQuality quality_ = TPrintQuality::ExactPixels;
  QListWidget* list_ = nullptr;
  QPushButton* properties_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tovrell
