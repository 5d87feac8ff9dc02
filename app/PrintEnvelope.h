#pragma once
// The print command: the envelope on its print image, the print-setup
// dialog, and the page when the dialog is confirmed; and beside it, the page
// setup and the print preview of the window menu.

#include "Document.h"
#include "PageJob.h"
#include "PrintedPage.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace tovrell {
class TPrintSetupDialog;

// Draws the envelope for the print, then shows `dialog` and prints it on the
// printer confirmed there, in the quality and placement the page setup
// says: the print image at 100 %, or the envelope drawn sharp at the
// printer's resolution. What is printed is taken before the dialog shows.
// With no printer installed it shows the message NoPrintersText instead, in
// a plain box named "MessageBox", and prints nothing. Throws EPrinter (no
// default printer, a printer that cannot be used) for the window's guard.
// `title`: the document's name, the PDF's title.
void PrintEnvelope(QWidget* parent, const TDocument& doc, const TEnvelopeTexts& texts,
                   TPrintSetupDialog& dialog, const QString& title = {});

// The same with the window's own print-setup dialog, bsSkinSmallPrintDialog1,
// made a child of `window` on first use.
void PrintEnvelope(QWidget* window, const TDocument& doc, const TEnvelopeTexts& texts,
                   const QString& title = {});

// Before anything is printed: false, after saying so, when no printer is
// installed, or when `dialog` is cancelled; true once it is confirmed.
// Throws EPrinter when there are printers but none is the default.
bool ConfirmPrintSetup(QWidget* parent, TPrintSetupDialog& dialog);

// The page a PDF export makes: the current printer's paper and margins with
// the page setup's placement, so the PDF shows the page a print would make;
// A4 without margins where no printer can be asked. Titled `title`.
TPageSetup ExportPageOf(QWidget* window, const QString& title);

// The window's print-setup dialog (created on first use).
TPrintSetupDialog& PrintSetupDialogOf(QWidget* window);

// The page setup, dialog "PageSetupDialog", on the window's print setup.
void ShowPageSetup(QWidget* window);

// The page the print command would make now on the window's current printer,
// in the page setup's quality, in the dialog "PrintPreviewDialog"; without
// printers, the same message or error as the print command. Throws EPrinter
// for a placement the page does not take.
void ShowPrintPreview(QWidget* window, const TDocument& doc, const TEnvelopeTexts& texts);

}  // namespace tovrell
