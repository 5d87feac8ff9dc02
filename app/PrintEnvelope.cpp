#include "PrintEnvelope.h"

#include "Envelope.h"
#include "ModalDialog.h"
#include "PageSetupDialog.h"
#include "PrintPreviewDialog.h"
#include "PrintSetupDialog.h"
#include "Printing.h"

#include <QMarginsF>
#include <QMessageBox>
#include <QPageSize>
#include <QPushButton>

namespace tovrell {

namespace {

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tovrell"), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
  tovrell::ExecModal(box);
}

// False, after saying so, when no printer is installed; throws EPrinter when
// printers are, but none is the default.
bool PrintersReady(QWidget* parent) {
  if (!HasPrinters()) {
    ShowMessage(parent, QString::fromLatin1(NoPrintersText));
    return false;
  }
  DefaultPrinterName();
  return true;
}

}  // namespace

void PrintEnvelope(QWidget* parent, const TDocument& doc, const QStringList& memoLines,
                   TPrintSetupDialog& dialog) {
  // Complete before any dialog shows, so nothing the user does meanwhile
  // changes what is printed.
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, memoLines);
  if (!ConfirmPrintSetup(parent, dialog)) return;
  PrintBitmap(dialog.printer(), image, 100, dialog.placement());
}

bool ConfirmPrintSetup(QWidget* parent, TPrintSetupDialog& dialog) {
  return PrintersReady(parent) && dialog.Execute();
}

TExportPage ExportPageOf(QWidget* window) {
  TPrintSetupDialog& setup = PrintSetupDialogOf(window);
  TExportPage page{QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                   setup.placement()};
  if (!HasPrinters()) return page;
  try {
    setup.UsePrinter();
    page.layout = setup.printer().pageLayout();
  } catch (const EPrinter&) {
    // No default printer to take the paper from: the export needs none.
  }
  return page;
}

void ShowPageSetup(QWidget* window) {
  TPageSetupDialog dialog(PrintSetupDialogOf(window), window);
  dialog.Execute();
}

void ShowPrintPreview(QWidget* window, const TDocument& doc, const QStringList& memoLines) {
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, memoLines);
  if (!PrintersReady(window)) return;
  TPrintSetupDialog& setup = PrintSetupDialogOf(window);
  setup.UsePrinter();
  const QPageLayout layout = setup.printer().pageLayout();
  const QImage page =
      PageImage(layout, TPrintPreviewDialog::PreviewResolution, image, 100, setup.placement());
  const QString description =
      QStringLiteral("%1, %2").arg(setup.printer().printerName(), layout.pageSize().name());
  TPrintPreviewDialog dialog(page, description, window);
  tovrell::ExecModal(dialog);
}

TPrintSetupDialog& PrintSetupDialogOf(QWidget* window) {
  auto* dialog = window->findChild<TPrintSetupDialog*>(QStringLiteral("bsSkinSmallPrintDialog1"),
                                                       Qt::FindDirectChildrenOnly);
  if (!dialog) dialog = new TPrintSetupDialog(window);
  return *dialog;
}

void PrintEnvelope(QWidget* window, const TDocument& doc, const QStringList& memoLines) {
  PrintEnvelope(window, doc, memoLines, PrintSetupDialogOf(window));
}

}  // namespace tovrell
