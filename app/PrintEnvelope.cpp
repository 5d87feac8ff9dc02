/*
 * Serves the print, preview, page setup and PDF export commands from one print-setup dialog per
 * window, which PrintSetupDialogOf finds or makes. Printer, placement and quality live in that
 * dialog, so a choice made through one command holds for the others. Printing and preview first
 * pass PrintersReady and let EPrinter through to the caller; ExportPageOf needs no printer and
 * falls back to a fixed page.
 */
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
  // The button exists because the box was constructed with Ok; button() would return null for one
  // not asked for.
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
  // Called only for its exception; the name is not used here.
  DefaultPrinterName();
  return true;
}

}  // namespace

void PrintEnvelope(QWidget* parent, const TDocument& doc, const TEnvelopeTexts& texts,
                   TPrintSetupDialog& dialog, const QString& title) {
  // Taken before any dialog shows, so nothing the user does meanwhile
  // changes what is printed (the picture cannot change while the dialog is
  // modal).
  TDocument page;
  // Only the blocks are copied; the picture travels separately, as the image taken next.
  page.Blocks = doc.Blocks;
  const QImage picture = ShownPicture(doc);
  if (!ConfirmPrintSetup(parent, dialog)) return;
  // Printer, quality and placement are read after the confirmation, so they are the ones the
  // dialog was left with.
  PrintEnvelopePage(dialog.printer(), page, texts, picture, dialog.quality(), dialog.placement(), title);
}

bool ConfirmPrintSetup(QWidget* parent, TPrintSetupDialog& dialog) {
  // Without printers the dialog is never shown, as && stops at the first false.
  return PrintersReady(parent) && dialog.Execute();
}

TPageSetup ExportPageOf(QWidget* window, const QString& title) {
  TPrintSetupDialog& setup = PrintSetupDialogOf(window);
  // The fallback is complete before any printer is asked, so both the early return and the catch
  // can hand it back as it is.
  TPageSetup page{QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                  PdfDotsPerInch, setup.placement(), title};
  if (!HasPrinters()) return page;
  try {
    // Must precede printer(), which is set up on first use; if it throws, the A4 layout is still
    // untouched.
    setup.UsePrinter();
    page.Layout = setup.printer().pageLayout();
  } catch (const EPrinter&) {
    // No default printer to take the paper from: the export needs none.
  }
  return page;
}

void ShowPageSetup(QWidget* window) {
  TPageSetupDialog dialog(PrintSetupDialogOf(window), window);
  dialog.Execute();
}

void ShowPrintPreview(QWidget* window, const TDocument& doc, const TEnvelopeTexts& texts) {
  if (!PrintersReady(window)) return;
  TPrintSetupDialog& setup = PrintSetupDialogOf(window);
  // No setup dialog is shown on this path, so the current printer has to be set up here.
  setup.UsePrinter();
  const QPageLayout layout = setup.printer().pageLayout();
  TPageJob sheet(TPageJob::TSheet{},
                 TPageSetup{layout, TPrintPreviewDialog::PreviewResolution, setup.placement(), {}});
  sheet.addEnvelope(doc, texts, ShownPicture(doc), setup.quality());
  sheet.finish();
  // All three values go into one arg() call, so a printer named "Lab %2" keeps its "%2" instead of
  // having the paper name put there.
  const QString description = QStringLiteral("%1, %2, %3")
                                  .arg(setup.printer().printerName(), layout.pageSize().name(),
                                       TPageSetupDialog::QualityName(setup.quality()));
  TPrintPreviewDialog dialog(sheet.sheet(), description, window);
  tovrell::ExecModal(dialog);
}

TPrintSetupDialog& PrintSetupDialogOf(QWidget* window) {
  // `window` must not be null. The search goes by object name: a dialog without this name would
  // not be found again, and each call would add another.
  auto* dialog = window->findChild<TPrintSetupDialog*>(QStringLiteral("bsSkinSmallPrintDialog1"),
                                                       Qt::FindDirectChildrenOnly);
  if (!dialog) dialog = new TPrintSetupDialog(window);
  return *dialog;
}

void PrintEnvelope(QWidget* window, const TDocument& doc, const TEnvelopeTexts& texts,
                   const QString& title) {
  PrintEnvelope(window, doc, texts, PrintSetupDialogOf(window), title);
}

}  // namespace tovrell
