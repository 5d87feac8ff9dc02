/*
 * Works out where a bitmap lands on a page and paints it there. DrawPlaced takes the target
 * rectangle from PlaceOnPage, which sizes it through FitToPage or from the resolution and then
 * shifts it, and hands that rectangle to StretchDrawDIB. Positions and sizes are in device pixels;
 * only the offset arrives in millimetres. CalibrationImage stands apart and builds a test picture
 * in bitmap pixels.
 */
#include "PrintedPage.h"

#include "MulDiv.h"

#include <QPainter>
#include <QPen>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tovrell {

namespace {

// value × percent / 100, the division in floating point, halves to even
// whatever rounding mode the floating-point unit happens to be in.
int ScaleByPercent(int value, int percent) {
  // The product is formed in 64 bits, so a large value times percent cannot overflow an int.
  const double scaled = static_cast<double>(std::int64_t{value} * percent) / 100.0;
  double rounded = std::floor(scaled);
  const double fraction = scaled - rounded;
  // An exact half goes up only from an odd floor: 5 at 50 percent is 2.5 and gives 2, 7 at 50
  // percent is 3.5 and gives 4.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<int>(rounded);
}

int MillimetresToPixels(double mm, int resolution) {
  // lround takes halves away from zero, so offsets of equal size left and right move equally far;
  // 10 mm at 300 dpi is 118.11, so 118.
  return static_cast<int>(std::lround(mm * resolution / 25.4));
}

QString Millimetres(QSize pixels, int resolution) {
  return QStringLiteral("%1 × %2 mm")
      .arg(std::lround(pixels.width() * 25.4 / resolution))
      .arg(std::lround(pixels.height() * 25.4 / resolution));
}

}  // namespace

void DrawPlaced(QPainter& painter, QSize printable, int resolution, const QImage& bitmap, int percent,
                const TPagePlacement& placement) {
  // This may throw, so it runs before the painter is changed. The clip set next is still in force
  // when the function returns.
  const QRect rect = PlaceOnPage(bitmap.size(), printable, resolution, percent, placement);
  // A printer cannot mark outside its printable area; the preview shows that.
  painter.setClipRect(QRect(QPoint(0, 0), printable));
  StretchDrawDIB(painter, rect, bitmap);
}

QSize FitToPage(QSize bitmap, QSize page, int percent) {
  const int bw = bitmap.width(), bh = bitmap.height();
  const int pw = page.width(), ph = page.height();
  if (bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return {0, 0};
  int w = 0, h = 0;
  // The relatively wider bitmap is bound by the page's width, otherwise by its height: 400 × 200
  // on 1000 × 1000 compares 2 with 1 and becomes 1000 × 500.
  if (static_cast<double>(bw) / bh > static_cast<double>(pw) / ph) {
    w = pw;
    h = tovrell::MulDivRounded(bh, pw, bw);
  } else {
    w = tovrell::MulDivRounded(bw, ph, bh);
    h = ph;
  }
  // Above 100 percent the result outgrows the page, and DrawPlaced's clip cuts the excess.
  return {ScaleByPercent(w, percent), ScaleByPercent(h, percent)};
}

QRect PlaceOnPage(QSize bitmap, QSize printable, int resolution, int percent,
                  const TPagePlacement& placement) {
  QRect rect;
  if (placement.Scale == TPrintScale::Fit) {
    rect = QRect(QPoint(0, 0), FitToPage(bitmap, printable, percent));
  } else {
    // 480 bitmap pixels at 300 dpi become 480 × 300 / 96 = 1500 device pixels; percent plays no
    // part here.
    const QSize actual(tovrell::MulDivRounded(bitmap.width(), resolution, ActualSizePixelsPerInch),
                       tovrell::MulDivRounded(bitmap.height(), resolution, ActualSizePixelsPerInch));
    // Tested before the offset is applied, so a bitmap that fits exactly is accepted even if the
    // offset then pushes part of it off.
    if (actual.width() > printable.width() || actual.height() > printable.height())
      throw EPrinter(QStringLiteral("The envelope at actual size (%1) does not fit on the printable area of "
                                    "the page (%2): choose larger paper or Fit to page")
                         .arg(Millimetres(actual, resolution), Millimetres(printable, resolution))
                         .toStdString());
    // Halves of a pixel to the left and top, whichever way the rounding goes.
    rect = QRect(QPoint((printable.width() - actual.width()) / 2, (printable.height() - actual.height()) / 2),
                 actual);
  }
  return rect.translated(MillimetresToPixels(placement.OffsetMm.x(), resolution),
                         MillimetresToPixels(placement.OffsetMm.y(), resolution));
}

void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap) {
  // Restored below so that the render hints do not leak into the caller's later drawing.
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Pixel data as it is: a PDF-based printer would otherwise store it as JPEG.
  canvas.setRenderHint(QPainter::LosslessImageRendering, true);
  canvas.drawImage(rect, bitmap, bitmap.rect());
  canvas.restore();
}

QImage CalibrationImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 1));
  // A one-pixel outline reaches one pixel beyond the given width and height, hence the minus one.
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  const QPoint centre(size.width() / 2, size.height() / 2);
  painter.drawLine(centre.x(), 0, centre.x(), size.height() - 1);
  painter.drawLine(0, centre.y(), size.width() - 1, centre.y());
  // Ticks from the centre outwards, one inch apart, on both lines.
  constexpr int tick = 8;
  // The bound is the full longer side, not half of it, so the outer ticks fall outside the image
  // and leave no mark.
  for (int d = ActualSizePixelsPerInch; d < std::max(size.width(), size.height());
       d += ActualSizePixelsPerInch)
    for (const int sign : {-1, 1}) {
      painter.drawLine(centre.x() + sign * d, centre.y() - tick, centre.x() + sign * d, centre.y() + tick);
      painter.drawLine(centre.x() - tick, centre.y() + sign * d, centre.x() + tick, centre.y() + sign * d);
    }
  return image;
}

}  // namespace tovrell
