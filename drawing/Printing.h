#pragma once
// Printing: the envelope drawn on an image of its own, sent to the printer as
// one page, as large as the printable area allows without distortion and
// anchored at its top left corner. Library code: no dialogs, failures are
// exceptions carrying the text the user is shown.

#include "Document.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QPageLayout;
class QPainter;
class QPrinter;

namespace tovrell {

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

// How the bitmap is placed on the printable area. Fit: as large as it allows,
// at its top left corner. Actual: 96 bitmap pixels to the inch, the size the
// envelope has on screen, centred; a page too small for that is refused, so a
// cut-out envelope never comes out short. Either way the bitmap is then moved
// by the offset, right and down in millimetres, for a printer that feeds its
// paper off-centre; what the offset pushes off the printable area is cut.
enum class TPrintScale { Fit, Actual };
struct TPagePlacement {
  TPrintScale Scale = TPrintScale::Fit;
  QPointF OffsetMm;
  bool operator==(const TPagePlacement&) const = default;
};

inline constexpr int ActualSizePixelsPerInch = 96;
// Far more than any printer's feed is off, and less than a sheet: a larger
// offset is a slip of the keyboard or a damaged setting.
inline constexpr double LargestOffsetMm = 100;

// The rectangle the bitmap takes on a printable area of `printable` device
// pixels at `resolution` dots per inch, relative to the area's top left
// corner; Fit is FitToPage's size scaled by percent. Throws EPrinter when
// Actual does not fit.
QRect PlaceOnPage(QSize bitmap, QSize printable, int resolution, int percent, const TPagePlacement& placement);

// Draws the whole bitmap stretched into `rect`, which starts at (0, 0), pixel
// for pixel (no smoothing).
void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap);

// The bitmap on one PDF page of `layout` at `resolution` dots per inch, fitted
// to the page's printable area and scaled by percent, made in memory. Throws
// EPrinter when the page cannot be made.
QByteArray PagePdf(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent,
                   const TPagePlacement& placement = {});

// The whole sheet of `layout` as PagePdf's page prints it, at `resolution`
// dots per inch: white paper with the placed bitmap, cut at the printable area.
QImage PageImage(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent,
                 const TPagePlacement& placement = {});

// A test page image the size of the print image: its border, a cross through
// its centre and a tick every inch (at 96 pixels to the inch), so a ruler on
// the printed sheet shows the scale and how far off the paper was fed.
QImage CalibrationImage(QSize size);

// Prints the bitmap as PagePdf's page of `printer`'s layout and resolution,
// under the busy cursor. A printer queue gets the page as one job with an
// empty name, sent straight to the spooler, so no half-written spool file can
// pass for a print; a PDF printer's file is written through the one file
// writer. Throws EPrinter (with the spooler's reason where it gives one) or,
// for the file, EInOutError.
void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent, const TPagePlacement& placement = {});

// True when at least one printer is installed.
bool HasPrinters();

// The system's default printer. Throws EPrinter with NoPrintersText when no
// printer is installed and with NoDefaultPrinterText when none is the default.
QString DefaultPrinterName();

// Gives `printer` the paper its printer is set up with (the queue's default
// page size and the user's CUPS options, as the print setup shows them), and
// the page's margins the least the printer allows, so the page is the whole
// printable area (Qt otherwise keeps A4 and margins of its own).
void UsePrintersPaper(QPrinter& printer);

// Points `printer` at the printer named `name`, or at the default printer when
// `name` is empty, with its paper and whole printable area. Throws EPrinter
// (InvalidPrinterText for an unknown name).
void SelectPrinter(QPrinter& printer, const QString& name);

}  // namespace tovrell
