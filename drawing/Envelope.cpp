#include "Envelope.h"

#include "CodePage.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

enum class Stroke { Solid, Dotted };

struct OutlineStep {
  QPoint to;
  Stroke stroke;
};

// The outline as one pen path from (96, 0): the flaps dotted, the face solid.
constexpr QPoint OutlineStart{96, 0};
constexpr OutlineStep OutlinePath[] = {
    {{56, 100}, Stroke::Dotted},   {{0, 120}, Stroke::Dotted},    {{0, 595}, Stroke::Dotted},
    {{56, 615}, Stroke::Dotted},   {{56, 1099}, Stroke::Dotted},  {{540, 1099}, Stroke::Dotted},
    {{540, 615}, Stroke::Dotted},  {{56, 615}, Stroke::Solid},    {{56, 100}, Stroke::Solid},
    {{540, 100}, Stroke::Solid},   {{540, 615}, Stroke::Solid},   {{596, 595}, Stroke::Dotted},
    {{596, 120}, Stroke::Dotted},  {{540, 100}, Stroke::Dotted},  {{500, 0}, Stroke::Dotted},
    {{96, 0}, Stroke::Dotted},
};

// A dotted one-pixel pen draws three pixels, then leaves three, starting
// afresh at each line.
constexpr int DotOn = 3;
constexpr int DotPeriod = 6;

// The pixels of one pen line, stepped along its major axis from `from` up to
// but not including `to`, as the platform draws lines.
void AppendLine(QPoint from, QPoint to, Stroke stroke, std::vector<QRect>& pixels) {
  const int dx = to.x() - from.x();
  const int dy = to.y() - from.y();
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  if (stroke == Stroke::Solid && dx == 0) {
    // A solid straight run is one rectangle; the end point stays out.
    pixels.emplace_back(from.x(), dy > 0 ? from.y() : to.y() + 1, 1, steps);
    return;
  }
  if (stroke == Stroke::Solid && dy == 0) {
    pixels.emplace_back(dx > 0 ? from.x() : to.x() + 1, from.y(), steps, 1);
    return;
  }
  for (int t = 0; t < steps; ++t) {
    if (stroke == Stroke::Dotted && t % DotPeriod >= DotOn) continue;
    // The minor coordinate rounded half away from the start.
    const auto minor = [&](int d) {
      const int offset = (2 * t * std::abs(d) + steps) / (2 * steps);
      return d < 0 ? -offset : offset;
    };
    const int x = from.x() + (std::abs(dx) == steps ? (dx < 0 ? -t : t) : minor(dx));
    const int y = from.y() + (std::abs(dy) == steps ? (dy < 0 ? -t : t) : minor(dy));
    pixels.emplace_back(x, y, 1, 1);
  }
}

std::vector<QRect> BuildOutline() {
  std::vector<QRect> pixels;
  QPoint at = OutlineStart;
  for (const OutlineStep& step : OutlinePath) {
    AppendLine(at, step.to, step.stroke, pixels);
    at = step.to;
  }
  return pixels;
}

const std::vector<QRect>& OutlinePixels() {
  static const std::vector<QRect> pixels = BuildOutline();
  return pixels;
}

QRect SurfaceRect(const QPainter& painter) {
  if (painter.hasClipping()) return painter.clipBoundingRect().toAlignedRect();
  const QPaintDevice* device = painter.device();
  if (!device) return {};
  const QRectF deviceRect(0, 0, device->width(), device->height());
  return painter.combinedTransform().inverted().mapRect(deviceRect).toAlignedRect();
}

void DrawText(QPainter& painter, const QFontMetrics& metrics, std::int32_t align, int surfaceWidth, int top,
              const QString& text) {
  if (text.isEmpty()) return;
  const int x = BlockTextX(align, surfaceWidth, metrics.horizontalAdvance(text));
  // The text's top-left corner is at (x, top); Qt places text by its baseline.
  painter.drawText(QPoint(x, top + metrics.ascent()), text);
}

}  // namespace

int BlockTextX(std::int32_t align, int surfaceWidth, int textWidth) {
  switch (align) {
    case AlignCenter:
      return (surfaceWidth - textWidth) / 2;
    case AlignRight:
      return surfaceWidth - textWidth - RightTextMargin;
    case AlignLeft:
    default:
      return LeftTextX;
  }
}

void DrawEnvelope(QPainter& painter, int surfaceWidth, const QStringList& memoLines, const TDocument& doc,
                  TFont& surfaceFont) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

  painter.fillRect(SurfaceRect(painter), Qt::white);

  const std::vector<QRect>& outline = OutlinePixels();
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  painter.drawRects(outline.data(), static_cast<int>(outline.size()));
  painter.setBrush(Qt::NoBrush);

  if (doc.PictureLoaded && !doc.Picture.empty()) {
    const QImage picture = PictureAsImage(doc.Picture);
    if (!picture.isNull()) painter.drawImage(PictureArea, picture);
  }

  painter.setBackgroundMode(Qt::TransparentMode);
  for (int k = 1; k <= BlockCount; ++k) {
    const TTextBlock& block = doc.Blocks[k];
    RecordToFont(block.Font, surfaceFont);
    painter.setFont(surfaceFont.toQFont());
    painter.setPen(surfaceFont.color());
    const QFontMetrics metrics = painter.fontMetrics();
    if (k < BlockCount) {
      DrawText(painter, metrics, block.Align, surfaceWidth, block.Top,
               QString::fromStdString(Cp1251ToUtf8(block.Text.view())));
      continue;
    }
    // Every memo line keeps its row, an empty one too.
    const int lineHeight = metrics.height();
    for (int i = 0; i < memoLines.size(); ++i)
      DrawText(painter, metrics, block.Align, surfaceWidth, block.Top + MemoTopOffset + i * lineHeight,
               memoLines[i]);
  }
  painter.restore();
}

QStringList MemoLinesFromText(const TShortString& text) {
  QStringList lines = QString::fromStdString(Cp1251ToUtf8(text.view())).split(QStringLiteral("\r\n"));
  // A text that ends in a line break has no further line, as the memo shows it.
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QImage PictureAsImage(const TPicture& picture) {
  if (picture.empty() || picture.Pixels.size() < picture.byteCount()) return {};
  return QImage(picture.Pixels.data(), picture.Width, picture.Height,
                static_cast<qsizetype>(picture.Width) * 3, QImage::Format_BGR888);
}
