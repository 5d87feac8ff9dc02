#pragma once
// Where the envelope goes on a page, and its image drawn there. Needs Qt Gui
// only, so the command-line tool makes pages without the printing libraries.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <stdexcept>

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
QRect PlaceOnPage(QSize bitmap, QSize printable, int resolution, int percent,
                  const TPagePlacement& placement);

// Draws the whole bitmap stretched into `rect`, which starts at (0, 0), pixel
// for pixel (no smoothing).
void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap);

// A test page image the size of the print image: its border, a cross through
// its centre and a tick every inch (at 96 pixels to the inch), so a ruler on
// the printed sheet shows the scale and how far off the paper was fed.
QImage CalibrationImage(QSize size);

// Draws the placed bitmap on a printable area whose top left corner is the
// painter's origin: the one drawing behind a print and its preview.
void DrawPlaced(QPainter& painter, QSize printable, int resolution, const QImage& bitmap, int percent,
                const TPagePlacement& placement);

}  // namespace tovrell
