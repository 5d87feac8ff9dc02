/*
 * Keeps one QPrinter and changes it in place: a click in the list or a confirmed properties dialog
 * takes effect at once. Execute() therefore saves the printer's state before showing the dialog,
 * then either stores the result or puts the old state back. The printer is selected only by
 * UsePrinter(), which must run before printer() is relied on. Placement and quality are merely
 * held here for the page setup and stored along with the printer.
 */
#include "PrintSetupDialog.h"

#include "ModalDialog.h"
#include "PrintSettings.h"
#include "Printing.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovrell {

TPrintSetupDialog::TPrintSetupDialog(QWidget* parent)
    : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName(QStringLiteral("bsSkinSmallPrintDialog1"));
  setWindowTitle(tr("Print setup"));
  setModal(true);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("printerList"));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  properties_ = new QPushButton(tr("Properties"), this);
  properties_->setObjectName(QStringLiteral("propertiesButton"));
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addStretch();
  buttons->addWidget(properties_);
  auto* printers = new QVBoxLayout;
  printers->addWidget(new QLabel(tr("Printer:"), this));
  printers->addWidget(list_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(printers, 1);
  layout->addLayout(buttons);
  resize(360, 200);

  connect(list_, &QListWidget::currentRowChanged, this, &TPrintSetupDialog::ChoosePrinter);
  connect(properties_, &QPushButton::clicked, this, &TPrintSetupDialog::ShowProperties);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Only placement and quality are taken now. Selecting the printer can throw and is left to
  // UsePrinter(), so the dialog can be built where no printer is installed.
  const TStoredPrintSetup stored = LoadPrintSetup();
  placement_ = stored.Placement;
  quality_ = stored.Quality;
}

TPrintSetupDialog::~TPrintSetupDialog() = default;

void TPrintSetupDialog::UsePrinter() {
  // The current printer is kept, with all choices made on it, while it is a native one and still
  // installed; otherwise it is selected anew from the stored setup.
  if (printerSet_ && printer_->outputFormat() == QPrinter::NativeFormat &&
      !QPrinterInfo::printerInfo(printer_->printerName()).isNull())
    return;
  // The printer of an earlier run while it is installed, with the paper
  // chosen then; else the system's default printer with its own paper.
  const TStoredPrintSetup stored = LoadPrintSetup();
  paperChosen_ = false;
  if (!stored.PrinterName.isEmpty() && !QPrinterInfo::printerInfo(stored.PrinterName).isNull()) {
    SelectPrinter(*printer_, stored.PrinterName);
    if (stored.Page) {
      printer_->setPageSize(stored.Page->pageSize());
      printer_->setPageOrientation(stored.Page->orientation());
      // The stored layout carries no margins, so the smallest ones the printer allows are used.
      // They are read after paper and orientation are set, so that they belong to that paper.
      QPageLayout layout = printer_->pageLayout();
      layout.setMargins(layout.minimumMargins());
      printer_->setPageLayout(layout);
      paperChosen_ = true;
    }
  } else {
    SelectPrinter(*printer_, QString());
  }
  // Not reached when SelectPrinter() throws, so after a failed first use the next call tries
  // again.
  printerSet_ = true;
}

void TPrintSetupDialog::Remember() const {
  // A printer this run has not used yet stays as stored.
  TStoredPrintSetup setup = LoadPrintSetup();
  if (printerSet_) {
    setup.PrinterName = printer_->printerName();
    // The stored paper may belong to another printer, so it is dropped and written again only if
    // chosen for this one. After switching from a printer with A5 chosen to a second one, no paper
    // is stored and the second uses its own.
    setup.Page.reset();
    if (paperChosen_) setup.Page = printer_->pageLayout();
  }
  setup.Placement = placement_;
  setup.Quality = quality_;
  StorePrintSetup(setup);
}

bool TPrintSetupDialog::Execute() {
  // Comes before Save(), so that cancelling returns to a selected printer; an EPrinter leaves here
  // before anything is shown.
  UsePrinter();
  const Settings before = Save();
  FillPrinterList();
  const bool confirmed = tovrell::ExecModal(*this) == QDialog::Accepted;
  if (confirmed)
    Remember();
  else
    Restore(before);
  return confirmed;
}

TPrintSetupDialog::Settings TPrintSetupDialog::Save() const {
  Settings settings;
  settings.PrinterName = printer_->printerName();
  settings.PageLayout = printer_->pageLayout();
  settings.ColorMode = printer_->colorMode();
  settings.Duplex = printer_->duplex();
  settings.CopyCount = printer_->copyCount();
  settings.Collate = printer_->collateCopies();
  settings.PaperSource = printer_->paperSource();
  settings.PaperChosen = paperChosen_;
  return settings;
}

void TPrintSetupDialog::Restore(const Settings& settings) {
  // The name goes first, since the settings after it are meant for that printer and not for the
  // one chosen meanwhile.
  printer_->setPrinterName(settings.PrinterName);
  printer_->setPageLayout(settings.PageLayout);
  printer_->setColorMode(settings.ColorMode);
  printer_->setDuplex(settings.Duplex);
  printer_->setCopyCount(settings.CopyCount);
  printer_->setCollateCopies(settings.Collate);
  printer_->setPaperSource(settings.PaperSource);
  paperChosen_ = settings.PaperChosen;
}

void TPrintSetupDialog::FillPrinterList() {
  // Without the blocker, setCurrentRow() would call ChoosePrinter(), which resets the paper to the
  // printer's own and clears paperChosen_ each time the dialog opens.
  const QSignalBlocker blocker(list_);
  list_->clear();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  list_->addItems(names);
  // A printer missing from the list gives index -1, which leaves no row selected.
  list_->setCurrentRow(static_cast<int>(names.indexOf(printer_->printerName())));
}

void TPrintSetupDialog::ChoosePrinter(int row) {
  // The list reports row -1 when it has no current item; the printer then stays as it is.
  if (row < 0) return;
  printer_->setPrinterName(list_->item(row)->text());
  UsePrintersPaper(*printer_);
  // Paper chosen for the previous printer does not carry over to this one.
  paperChosen_ = false;
}

void TPrintSetupDialog::ShowProperties() {
  // Qt offers the page settings of the chosen printer (paper, orientation,
  // margins) publicly; they change the printer only when confirmed.
  QPageSetupDialog properties(printer_.get(), this);
  properties.setObjectName(QStringLiteral("printerProperties"));
  if (auto* buttons = properties.findChild<QDialogButtonBox*>()) {
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  }
  // Confirming counts as choosing the paper even if nothing was changed there. Cancelling leaves
  // the flag alone, so an earlier choice still holds; cancelling the print setup afterwards undoes
  // both paper and flag through Restore().
  if (tovrell::ExecModal(properties) == QDialog::Accepted) paperChosen_ = true;
}

}  // namespace tovrell
