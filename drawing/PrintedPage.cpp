#include "PrintedPage.h"

#include "MulDiv.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <cstdint>

namespace tovrell {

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

}  // namespace

void DrawFittedPage(QPagedPaintDevice& device, const QImage& bitmap, int percent) {
  QPainter painter;
  if (!painter.begin(&device)) throw EPrinter(InvalidPrinterText);
  // With the page not full, the painter's origin is the printable area's top
  // left corner and the device's size is that area's.
  const QSize size = FitToPage(bitmap.size(), QSize(device.width(), device.height()), percent);
  StretchDrawDIB(painter, QRect(QPoint(0, 0), size), bitmap);
  if (!painter.end()) throw EPrinter(InvalidPrinterText);
}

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

QByteArray PagePdf(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(resolution);
  if (!writer.setPageLayout(layout)) throw EPrinter(InvalidPrinterText);
  DrawFittedPage(writer, bitmap, percent);
  return pdf;
}

}  // namespace tovrell
