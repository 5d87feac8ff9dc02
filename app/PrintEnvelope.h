#pragma once
// The print command: the envelope on its print image, the print-setup
// dialog, and the page when the dialog is confirmed; and beside it, the page
// setup and the print preview of the window menu.

#include "Document.h"
#include "PrintedPage.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QWidget;

namespace tovrell {
class TPrintSetupDialog;

// Draws the print image, then shows `dialog` and prints the image at 100 %
// on the printer confirmed there, placed as the page setup says. With no printer installed it shows the
// message NoPrintersText instead, in a plain box named "MessageBox", and
// prints nothing. Throws EPrinter (no default printer, a printer that cannot
// be used) for the window's guard.
void PrintEnvelope(QWidget* parent, const TDocument& doc, const QStringList& memoLines,
                   TPrintSetupDialog& dialog);

// The same with the window's own print-setup dialog, bsSkinSmallPrintDialog1,
// made a child of `window` on first use.
void PrintEnvelope(QWidget* window, const TDocument& doc, const QStringList& memoLines);

// Before anything is printed: false, after saying so, when no printer is
// installed, or when `dialog` is cancelled; true once it is confirmed.
// Throws EPrinter when there are printers but none is the default.
bool ConfirmPrintSetup(QWidget* parent, TPrintSetupDialog& dialog);

// The page a PDF export makes: the current printer's paper and margins with
// the page setup's placement, so the PDF shows the page a print would make;
// A4 without margins where no printer can be asked.
struct TExportPage {
  QPageLayout layout;
  TPagePlacement placement;
};
TExportPage ExportPageOf(QWidget* window);

// The window's print-setup dialog (created on first use).
TPrintSetupDialog& PrintSetupDialogOf(QWidget* window);

// The page setup, dialog "PageSetupDialog", on the window's print setup.
void ShowPageSetup(QWidget* window);

// The page the print command would make now on the window's current printer,
// in the dialog "PrintPreviewDialog"; without printers, the same message or
// error as the print command. Throws EPrinter for a placement the page does
// not take.
void ShowPrintPreview(QWidget* window, const TDocument& doc, const QStringList& memoLines);

}  // namespace tovrell
