#include "Envelope.h"

#include "BlockText.h"
#include "Cp1251Text.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPolygon>
#include <QRegion>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <unordered_map>
#include <vector>

namespace tovrell {

namespace {

enum class Stroke { Solid, Dotted };

struct OutlineStep {
  QPoint to;
  Stroke stroke;
};

// The outline as one pen path from (96, 0): the flaps dotted, the face solid.
constexpr QPoint OutlineStart{96, 0};
constexpr OutlineStep OutlinePath[] = {
    {{56, 100}, Stroke::Dotted},  {{0, 120}, Stroke::Dotted},   {{0, 595}, Stroke::Dotted},
    {{56, 615}, Stroke::Dotted},  {{56, 1099}, Stroke::Dotted}, {{540, 1099}, Stroke::Dotted},
    {{540, 615}, Stroke::Dotted}, {{56, 615}, Stroke::Solid},   {{56, 100}, Stroke::Solid},
    {{540, 100}, Stroke::Solid},  {{540, 615}, Stroke::Solid},  {{596, 595}, Stroke::Dotted},
    {{596, 120}, Stroke::Dotted}, {{540, 100}, Stroke::Dotted}, {{500, 0}, Stroke::Dotted},
    {{96, 0}, Stroke::Dotted},
};

// A dotted one-pixel pen draws three pixels, then leaves three, starting
// afresh at each line.
constexpr int DotOn = 3;
constexpr int DotPeriod = 6;

// The pixels of one pen line, stepped along its major axis from `from` up to
// but not including `to`, as the platform draws lines.
void AppendLine(QPoint from, QPoint to, Stroke stroke, QPolygon& pixels) {
  const int dx = to.x() - from.x();
  const int dy = to.y() - from.y();
  const int steps = std::max(std::abs(dx), std::abs(dy));
  if (steps == 0) return;
  for (int t = 0; t < steps; ++t) {
    if (stroke == Stroke::Dotted && t % DotPeriod >= DotOn) continue;
    // The minor coordinate rounded half away from the start.
    const auto minor = [&](int d) {
      const int offset = (2 * t * std::abs(d) + steps) / (2 * steps);
      return d < 0 ? -offset : offset;
    };
    const int x = from.x() + (std::abs(dx) == steps ? (dx < 0 ? -t : t) : minor(dx));
    const int y = from.y() + (std::abs(dy) == steps ? (dy < 0 ? -t : t) : minor(dy));
    pixels.append(QPoint(x, y));
  }
}

QPolygon BuildOutline() {
  QPolygon pixels;
  QPoint at = OutlineStart;
  for (const OutlineStep& step : OutlinePath) {
    AppendLine(at, step.to, step.stroke, pixels);
    at = step.to;
  }
  // Scan order, which the runs below are found in.
  std::sort(pixels.begin(), pixels.end(),
            [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  return pixels;
}

const QPolygon& OutlinePixels() {
  static const QPolygon pixels = BuildOutline();
  return pixels;
}

const std::vector<QRect>& OutlinePixelRects() {
  static const std::vector<QRect> rects = [] {
    std::vector<QRect> r;
    for (const QPoint& p : OutlinePixels()) r.emplace_back(p, QSize(1, 1));
    return r;
  }();
  return rects;
}

// The outline split for drawing on an unscaled surface: the long straight
// runs (the face's solid sides) as rectangles, which fill at memory speed,
// and the rest (dots and steps of the slanted flap edges) as points, which
// cost the same per pixel whatever their shape.
struct OutlineParts {
  std::vector<QRect> runs;
  QPolygon points;
};

const OutlineParts& OutlineSplit() {
  static const OutlineParts parts = [] {
    // Runs along a row first, then equal runs on consecutive rows joined
    // into one rectangle.
    std::vector<QRect> rowRuns;
    for (const QPoint& p : OutlinePixels()) {  // in scan order
      if (!rowRuns.empty() && rowRuns.back().y() == p.y() && rowRuns.back().right() + 1 == p.x())
        rowRuns.back().setRight(p.x());
      else
        rowRuns.emplace_back(p, QSize(1, 1));
    }
    std::vector<QRect> joined;
    std::vector<std::size_t> open;  // rectangles that reach the row before
    for (std::size_t i = 0; i < rowRuns.size();) {
      const int y = rowRuns[i].y();
      std::vector<std::size_t> stillOpen;
      for (; i < rowRuns.size() && rowRuns[i].y() == y; ++i) {
        const QRect& run = rowRuns[i];
        const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t m) {
          return joined[m].left() == run.left() && joined[m].right() == run.right();
        });
        if (above != open.end()) {
          joined[*above].setBottom(y);
          stillOpen.push_back(*above);
        } else {
          joined.push_back(run);
          stillOpen.push_back(joined.size() - 1);
        }
      }
      open = std::move(stillOpen);
    }
    // A rectangle costs about as much to set up as a dozen points.
    constexpr int MinRunPixels = 16;
    OutlineParts split;
    for (const QRect& r : joined) {
      if (r.width() * r.height() >= MinRunPixels) {
        split.runs.push_back(r);
        continue;
      }
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) split.points.append(QPoint(x, y));
    }
    // Points in scan order blend about ten times faster than in path order.
    std::sort(split.points.begin(), split.points.end(),
              [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    return split;
  }();
  return parts;
}

// Whether surface pixels are device pixels: no scaling, whole-pixel shifts.
bool PixelAligned(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

// A surface that keeps what is drawn as shapes rather than pixels.
bool IsVectorSurface(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  if (!engine) return false;
  switch (engine->type()) {
    case QPaintEngine::Pdf:
    case QPaintEngine::Picture:
    case QPaintEngine::SVG:
    case QPaintEngine::Windows:
    case QPaintEngine::MacPrinter:
    case QPaintEngine::CoreGraphics: return true;
    default: return false;
  }
}

// The outline as strokes: each pen line of the path a stroke one surface
// pixel wide through the middle of the pixels the platform sets for it,
// from half a pixel before its first pixel to half a pixel after its last
// (the end point is not drawn). A dotted line keeps the pixel drawing's
// pitch along its major axis and starts afresh, as each pen line does.
void DrawOutlineLines(QPainter& painter) {
  painter.save();
  // On a raster surface that is scaled, smoothed edges show where the line
  // falls between device pixels; unscaled, the strokes fill whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, !PixelAligned(painter));
  painter.setBrush(Qt::NoBrush);
  const QPointF middle(0.5, 0.5);
  QPoint at = OutlineStart;
  for (const OutlineStep& step : OutlinePath) {
    const QPoint delta = step.to - at;
    const int steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    const QPointF pixel = QPointF(delta) / steps;  // one pixel along the major axis
    QPen pen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (step.stroke == Stroke::Dotted) {
      // A dash pattern counts in pen widths along the line itself.
      const qreal pitch = std::hypot(pixel.x(), pixel.y());
      pen.setDashPattern({DotOn * pitch, (DotPeriod - DotOn) * pitch});
    }
    painter.setPen(pen);
    painter.drawLine(QPointF(at) + middle - pixel / 2, QPointF(step.to) + middle - pixel / 2);
    at = step.to;
  }
  painter.restore();
}

void DrawOutline(QPainter& painter, TOutlineStyle style) {
  if (style == TOutlineStyle::Lines || (style == TOutlineStyle::ForSurface && IsVectorSurface(painter))) {
    DrawOutlineLines(painter);
    return;
  }
  // Where surface pixels are device pixels, a one-pixel pen and plain fills
  // draw them cheaply; on a scaled surface each one is a filled square so the
  // outline scales with everything else.
  if (PixelAligned(painter)) {
    const OutlineParts& parts = OutlineSplit();
    for (const QRect& run : parts.runs) painter.fillRect(run, Qt::black);
    painter.setPen(QPen(Qt::black, 0));  // cosmetic: one device pixel per point
    painter.setBrush(Qt::NoBrush);
    painter.drawPoints(parts.points);
  } else {
    const std::vector<QRect>& rects = OutlinePixelRects();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRects(rects.data(), static_cast<int>(rects.size()));
    painter.setBrush(Qt::NoBrush);
  }
}

QRect SurfaceRect(const QPainter& painter) {
  if (painter.hasClipping()) return painter.clipBoundingRect().toAlignedRect();
  const QPaintDevice* device = painter.device();
  if (!device) return {};
  const QRectF deviceRect(0, 0, device->width(), device->height());
  return painter.combinedTransform().inverted().mapRect(deviceRect).toAlignedRect();
}

// White behind everything. An opaque picture replaces every pixel of its
// area where surface pixels are device pixels and nothing blends, so that
// area (over a third of the surface) is not filled first.
void FillBackground(QPainter& painter, bool opaquePicture) {
  const QRect surface = SurfaceRect(painter);
  if (!opaquePicture || !PixelAligned(painter) || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
    painter.fillRect(surface, Qt::white);
    return;
  }
  for (const QRect& around : QRegion(surface).subtracted(PictureArea)) painter.fillRect(around, Qt::white);
}

// Texts laid out once and kept: a repaint redraws all ten blocks while an
// edit changes at most one, and laying a text out costs more than drawing it.
// The first drawing of a text draws from the same layout as every repaint,
// so a text never moves between paints.
class TextLayouts {
 public:
  struct Entry {
    int width = 0;
    // How far the line's baseline lies below its top in the layout, which
    // counts the ascent of every face the text's glyphs come from.
    qreal layoutAscent = 0;
    QList<QGlyphRun> glyphs;
  };

  const Entry& get(const QString& fontKey, const QFontMetrics& metrics, const QString& text,
                   const QFont& font, QPaintDevice* device) {
    const QString key = fontKey + QChar(0) + text;
    auto it = entries_.find(key);
    if (it != entries_.end()) return it->second;
    if (entries_.size() >= MaxEntries) entries_.clear();
    Entry entry;
    entry.width = metrics.horizontalAdvance(text);
    QTextLayout layout(text, font, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    entry.layoutAscent = line.ascent();
    entry.glyphs = layout.glyphRuns();
    return entries_.emplace(key, std::move(entry)).first->second;
  }

  void clear() { entries_.clear(); }

 private:
  static constexpr std::size_t MaxEntries = 256;
  std::unordered_map<QString, Entry> entries_;
};

// A block's font made ready for drawing, kept: building the QFont (which
// measures the face for a cell height), its metrics and its key costs more
// than drawing a line, and a repaint sees the same few fonts again.
class BlockFonts {
 public:
  struct Entry {
    QFont font;
    QFontMetrics metrics;
    QString key;
  };

  // Sets `font` on the painter and answers its metrics and key.
  const Entry& apply(QPainter& painter, const TFont& font) {
    const QPaintDevice* device = painter.device();
    const Key key{font.Name,
                  font.height(),
                  font.Bold,
                  font.Italic,
                  font.Underline,
                  font.StrikeOut,
                  device ? device->logicalDpiX() : 0,
                  device ? device->logicalDpiY() : 0};
    for (auto& [k, entry] : entries_)
      if (k == key) {
        painter.setFont(entry.font);
        return entry;
      }
    if (entries_.size() >= MaxEntries) entries_.clear();
    const QFont qfont = font.toQFont();
    painter.setFont(qfont);
    Entry entry{qfont, painter.fontMetrics(), painter.font().key() + QString::number(key.dpiX)};
    return entries_.emplace_back(key, std::move(entry)).second;
  }

  void clear() { entries_.clear(); }

 private:
  // Everything TFont::toQFont reads, and the surface's resolution.
  struct Key {
    QString name;
    std::int32_t height;
    bool bold, italic, underline, strikeOut;
    int dpiX, dpiY;
    bool operator==(const Key&) const = default;
  };
  static constexpr std::size_t MaxEntries = 64;
  std::vector<std::pair<Key, Entry>> entries_;
};

// The glyph runs and fonts hold font engines, which must go before the
// application.
template <typename Cache>
Cache& ReleasedAtExit() {
  thread_local Cache cache;
  static const bool registered = [] {
    qAddPostRoutine([] { ReleasedAtExit<Cache>().clear(); });
    return true;
  }();
  (void)registered;
  return cache;
}

TextLayouts& Layouts() { return ReleasedAtExit<TextLayouts>(); }
BlockFonts& Fonts() { return ReleasedAtExit<BlockFonts>(); }

// A Top read from a file can be anywhere in 32 bits, so rows are worked out in
// 64 bits. Lines this far away can reach no surface (a line is at most a few
// ten thousand pixels high); leaving them out keeps every coordinate handed
// to the rasteriser well inside what its fixed-point arithmetic holds.
constexpr std::int64_t FarAway = std::int64_t{1} << 20;

void DrawText(QPainter& painter, const QString& fontKey, const QFontMetrics& metrics, std::int32_t align,
              int surfaceWidth, std::int64_t top, const QString& text) {
  if (text.isEmpty() || top < -FarAway || top > FarAway) return;
  if (IsVectorSurface(painter)) {
    // A page is drawn once: nothing to keep for a repaint.
    const int x = BlockTextX(align, surfaceWidth, metrics.horizontalAdvance(text));
    painter.drawText(QPointF(x, static_cast<qreal>(top) + metrics.ascent()), text);
    return;
  }
  const TextLayouts::Entry& entry = Layouts().get(fontKey, metrics, text, painter.font(), painter.device());
  const int x = BlockTextX(align, surfaceWidth, entry.width);
  // The text's top-left corner is at (x, top) and its baseline the block
  // font's ascent below that, whichever faces its glyphs come from.
  const qreal shift = metrics.ascent() - entry.layoutAscent;
  for (const QGlyphRun& run : entry.glyphs)
    painter.drawGlyphRun(QPointF(x, static_cast<qreal>(top) + shift), run);
}

}  // namespace

int BlockTextX(std::int32_t align, int surfaceWidth, int textWidth) {
  switch (align) {
    case AlignCenter: return (surfaceWidth - textWidth) / 2;
    case AlignRight: return surfaceWidth - textWidth - RightTextMargin;
    case AlignLeft:
    default: return LeftTextX;
  }
}

TEnvelopeTexts EnvelopeTextsOf(const TBlocks& blocks) {
  TEnvelopeTexts texts;
  for (int k = 1; k < BlockCount; ++k) texts.lines[static_cast<std::size_t>(k - 1)] = FromCp1251(blocks[k].Text);
  texts.memo = MemoLinesFromText(blocks[BlockCount].Text);
  return texts;
}

TEnvelopeTexts EnvelopeTextsOfUtf8(const std::array<std::string, BlockCount>& utf8) {
  TEnvelopeTexts texts;
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) texts.lines[i] = QString::fromStdString(utf8[i]);
  for (const std::string_view line : tovrell::MemoLines(utf8.back()))
    texts.memo.append(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
  return texts;
}

void DrawEnvelope(QPainter& painter, int surfaceWidth, const TEnvelopeTexts& texts, const TDocument& doc,
                  TFont& surfaceFont) {
  DrawEnvelope(painter, surfaceWidth, texts, doc, surfaceFont, ShownPicture(doc));
}

void DrawEnvelope(QPainter& painter, int surfaceWidth, const TEnvelopeTexts& texts, const TDocument& doc,
                  TFont& surfaceFont, const QImage& picture, TOutlineStyle outline) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

  FillBackground(painter, !picture.isNull() && !picture.hasAlphaChannel());

  DrawOutline(painter, outline);

  if (!picture.isNull()) painter.drawImage(PictureArea, picture);

  painter.setBackgroundMode(Qt::TransparentMode);
  for (int k = 1; k <= BlockCount; ++k) {
    const TTextBlock& block = doc.Blocks[k];
    RecordToFont(block.Font, surfaceFont);
    // Resolving a face costs more than anything else a block does; a block
    // with nothing to draw needs none (the surface font still carries over).
    const QStringList& memoLines = texts.memo;
    const bool blank = k < BlockCount ? texts.lines[static_cast<std::size_t>(k - 1)].isEmpty()
                                      : std::all_of(memoLines.begin(), memoLines.end(),
                                                    [](const QString& line) { return line.isEmpty(); });
    if (blank) continue;
    const BlockFonts::Entry& blockFont = Fonts().apply(painter, surfaceFont);
    painter.setPen(surfaceFont.color());
    const QFontMetrics& metrics = blockFont.metrics;
    const QString& fontKey = blockFont.key;
    if (k < BlockCount) {
      DrawText(painter, fontKey, metrics, block.Align, surfaceWidth, block.Top,
               texts.lines[static_cast<std::size_t>(k - 1)]);
      continue;
    }
    // Every memo line keeps its row, an empty one too.
    const int lineHeight = metrics.height();
    for (qsizetype i = 0; i < memoLines.size(); ++i)
      DrawText(painter, fontKey, metrics, block.Align, surfaceWidth,
               std::int64_t{block.Top} + MemoTopOffset + i * std::int64_t{lineHeight}, memoLines[i]);
  }
  painter.restore();
}

QImage RenderEnvelope(const TDocument& doc, QSize surface, const TEnvelopeTexts& texts) {
  return RenderEnvelope(doc, surface, texts, ShownPicture(doc));
}

QImage RenderEnvelope(const TDocument& doc, QSize surface, const TEnvelopeTexts& texts, const QImage& picture) {
  QImage image(surface, QImage::Format_RGB32);
  if (image.isNull()) throw std::bad_alloc();
  TFont surfaceFont;
  QPainter painter(&image);
  DrawEnvelope(painter, image.width(), texts, doc, surfaceFont, picture);
  painter.end();
  return image;
}

QStringList MemoLinesFromText(const TShortString& text) {
  QStringList lines;
  for (const std::string_view line : tovrell::MemoLines(text.view())) lines.append(tovrell::FromCp1251(line));
  return lines;
}

QImage ShownPicture(const TDocument& doc) {
  return doc.PictureLoaded ? PictureAsImage(doc.Picture) : QImage();
}

}  // namespace tovrell
