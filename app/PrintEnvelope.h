#pragma once
// The print command: the envelope on its print image, the print-setup
// dialog, and the page when the dialog is confirmed.

#include "Document.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace tovrell {
class TPrintSetupDialog;

// Draws the print image, then shows `dialog` and prints the image at 100 %
// on the printer confirmed there. With no printer installed it shows the
// message NoPrintersText instead, in a plain box named "MessageBox", and
// prints nothing. Throws EPrinter (no default printer, a printer that cannot
// be used) for the window's guard.
void PrintEnvelope(QWidget* parent, const TDocument& doc, const QStringList& memoLines,
                   TPrintSetupDialog& dialog);

// The same with the window's own print-setup dialog, bsSkinSmallPrintDialog1,
// made a child of `window` on first use.
void PrintEnvelope(QWidget* window, const TDocument& doc, const QStringList& memoLines);

// The window's print-setup dialog (created on first use).
TPrintSetupDialog& PrintSetupDialogOf(QWidget* window);

}  // namespace tovrell
