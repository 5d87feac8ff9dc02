#pragma once
// The envelope's image fitted to a page, drawn on any paged device: a PDF
// made in memory here, a printer in printing/. Needs Qt Gui only, so the
// command-line tool makes PDF pages without the printing libraries.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <stdexcept>

class QPageLayout;
class QPagedPaintDevice;
class QPainter;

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

// Draws the whole bitmap stretched into `rect`, which starts at (0, 0), pixel
// for pixel (no smoothing).
void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap);

// The bitmap on one PDF page of `layout` at `resolution` dots per inch, fitted
// to the page's printable area and scaled by percent, made in memory. Throws
// EPrinter when the page cannot be made.
QByteArray PagePdf(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent);

// Draws the fitted bitmap as the one page of `device`, every step checked.
// Throws EPrinter when the device refuses.
void DrawFittedPage(QPagedPaintDevice& device, const QImage& bitmap, int percent);

}  // namespace tovrell
