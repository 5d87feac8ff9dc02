#include "PrintEnvelope.h"

#include "Envelope.h"
#include "ModalDialog.h"
#include "PrintSetupDialog.h"
#include "Printing.h"

#include <QMessageBox>
#include <QPushButton>

namespace tovrell {

namespace {

void ShowMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Tovrell"), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
  tovrell::ExecModal(box);
}

}  // namespace

void PrintEnvelope(QWidget* parent, const TDocument& doc, const QStringList& memoLines,
                   TPrintSetupDialog& dialog) {
  // Complete before any dialog shows, so nothing the user does meanwhile
  // changes what is printed.
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, memoLines);
  if (!HasPrinters()) {
    ShowMessage(parent, QString::fromLatin1(NoPrintersText));
    return;
  }
  DefaultPrinterName();  // printers, but none the default: fails before the dialog
  if (!dialog.Execute()) return;
  PrintBitmap(dialog.printer(), image, 100);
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
