#include "Printing.h"

#include "MulDiv.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <cstdint>

#if TOVRELL_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace {

// value × percent / 100, the division in floating point, halves to even
// whatever rounding mode the floating-point unit happens to be in.
int ScaleByPercent(int value, int percent) {
  const double scaled = static_cast<double>(std::int64_t{value} * percent) / 100.0;
  double rounded = std::floor(scaled);
  const double fraction = scaled - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<int>(rounded);
}

// The busy cursor for as long as it lives; a command-line run has no cursor.
class BusyCursor {
public:
  BusyCursor() {
    if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  const bool active_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

// Qt hands the finished page to CUPS when the document ends but keeps quiet
// when CUPS refuses it; CUPS keeps the reason as the last error of this thread.
void ThrowIfSpoolerRefused(const QPrinter& printer) {
#if TOVRELL_HAVE_CUPS
  if (printer.outputFormat() != QPrinter::NativeFormat) return;
  if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) throw EPrinter(cupsLastErrorString());
#else
  (void)printer;
#endif
}

}  // namespace

QSize FitToPage(QSize bitmap, QSize page, int percent) {
  const int bw = bitmap.width(), bh = bitmap.height();
  const int pw = page.width(), ph = page.height();
  if (bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return {0, 0};
  int w = 0, h = 0;
  if (static_cast<double>(bw) / bh > static_cast<double>(pw) / ph) {
    w = pw;
    h = tovrell::MulDivRounded(bh, pw, bw);
  } else {
    w = tovrell::MulDivRounded(bw, ph, bh);
    h = ph;
  }
  return {ScaleByPercent(w, percent), ScaleByPercent(h, percent)};
}

void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap) {
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Pixel data as it is: a PDF-based printer would otherwise store it as JPEG.
  canvas.setRenderHint(QPainter::LosslessImageRendering, true);
  canvas.drawImage(rect, bitmap, bitmap.rect());
  canvas.restore();
}

void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent) {
  const BusyCursor busy;
  if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid())
    throw EPrinter(InvalidPrinterText);
  printer.setDocName(QString());
  QPainter painter;
  if (!painter.begin(&printer)) throw EPrinter(InvalidPrinterText);
  try {
    // With the page not full, the painter's origin is the printable area's
    // top left corner and the device's size is that area's.
    const QSize size = FitToPage(bitmap.size(), QSize(printer.width(), printer.height()), percent);
    StretchDrawDIB(painter, QRect(QPoint(0, 0), size), bitmap);
  } catch (...) {
    painter.end();
    throw;
  }
  painter.end();
  ThrowIfSpoolerRefused(printer);
}

bool HasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString DefaultPrinterName() {
  if (!HasPrinters()) throw EPrinter(NoPrintersText);
  const QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) throw EPrinter(NoDefaultPrinterText);
  return name;
}

void UsePrintableArea(QPrinter& printer) {
  QPageLayout layout = printer.pageLayout();
  layout.setMargins(layout.minimumMargins());
  printer.setPageLayout(layout);
}

void SelectPrinter(QPrinter& printer, const QString& name) {
  const QString wanted = name.isEmpty() ? DefaultPrinterName() : name;
  if (QPrinterInfo::printerInfo(wanted).isNull()) throw EPrinter(InvalidPrinterText);
  printer.setPrinterName(wanted);
  if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != wanted)
    throw EPrinter(InvalidPrinterText);
  UsePrintableArea(printer);
}
