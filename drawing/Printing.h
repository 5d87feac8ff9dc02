#pragma once
// Printing: the envelope drawn on an image of its own, sent to the printer as
// one page, as large as the printable area allows without distortion and
// anchored at its top left corner. Library code: no dialogs, failures are
// exceptions carrying the text the user is shown.

#include "Document.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QPainter;
class QPrinter;

// A printer that cannot be used, or no printer to use.
class EPrinter : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

inline constexpr char NoPrintersText[] = "There are no printers in your system!";
inline constexpr char NoDefaultPrinterText[] = "There is no default printer currently selected";
inline constexpr char InvalidPrinterText[] = "Printer selected is not valid";

// The size a bitmap takes on a page (both in pixels): as large as the page
// allows without distortion, then scaled by percent (100 = fitted exactly),
// rounded with halves to even. An empty bitmap or page gives an empty size.
QSize FitToPage(QSize bitmap, QSize page, int percent);

// Draws the whole bitmap stretched into `rect`, which starts at (0, 0), pixel
// for pixel (no smoothing).
void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap);

// Prints the bitmap as one page on `printer`, fitted to its printable area and
// scaled by percent, under the busy cursor. The print document has an empty
// name and is ended also when printing fails. Throws EPrinter.
void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent);

// True when at least one printer is installed.
bool HasPrinters();

// The system's default printer. Throws EPrinter with NoPrintersText when no
// printer is installed and with NoDefaultPrinterText when none is the default.
QString DefaultPrinterName();

// Sets the page's margins to the least the printer allows, so the page is the
// printer's whole printable area (Qt otherwise keeps margins of its own).
void UsePrintableArea(QPrinter& printer);

// Points `printer` at the printer named `name`, or at the default printer when
// `name` is empty, with its whole printable area. Throws EPrinter (InvalidPrinterText for an unknown name).
void SelectPrinter(QPrinter& printer, const QString& name);
