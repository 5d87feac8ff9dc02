#pragma once
// The small print-setup dialog, component bsSkinSmallPrintDialog1 of the
// window: the list of printers, the chosen printer's properties, OK and
// Cancel. It owns the current printer, which lives as long as the window and
// keeps the choice made here from one print command to the next.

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

  // The current printer: the system's default until a printer is chosen here.
  QPrinter& printer() { return *printer_; }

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
  };
  Settings Save() const;
  void Restore(const Settings& settings);
  void FillPrinterList();
  void ChoosePrinter(int row);
  void ShowProperties();

  std::unique_ptr<QPrinter> printer_;
  bool printerSet_ = false;
  QListWidget* list_ = nullptr;
  QPushButton* properties_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace tovrell
