#pragma once
// The one routine that draws an envelope, DrawEnvelope, and the one that
// makes an image of one, RenderEnvelope: the preview, the print image, the
// command-line renderer, the tests and the benchmarks all go through them.

#include "Document.h"
#include "LiveFont.h"
#include "PictureFile.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <string>

namespace tovrell {

constexpr QSize PreviewSurfaceSize{597, 1100};
constexpr QSize PrintSurfaceSize{598, 1101};

// The face's inside, where the picture is stretched: just inside the solid lines.
constexpr QRect PictureArea{QPoint(57, 101), QSize(483, 514)};
// A left-aligned line starts here; a right-aligned one ends this far from the edge.
constexpr int LeftTextX = 57;
constexpr int RightTextMargin = 58;
// The memo's first line sits this far below block 10's Top.
constexpr int MemoTopOffset = 10;

// Where a text of `textWidth` pixels starts for an alignment. Integer division
// truncates towards zero, so a text wider than the surface gets a negative x.
// An alignment that is none of the three (only a file can hold one) starts at
// the left-aligned position.
int BlockTextX(std::int32_t align, int surfaceWidth, int textWidth);

// The ten texts an envelope shows, as Unicode: a document's own come from its
// Windows-1251 bytes, a merged row's as the data has them, in any script.
struct TEnvelopeTexts {
  // Explicit, so that no call can pass "{}" for them and draw no text at all.
  explicit TEnvelopeTexts() = default;
  std::array<QString, BlockCount - 1> lines;  // blocks 1 to 9, at 0 to 8
  QStringList memo;                            // block 10, line by line
};
// The texts `blocks` store.
TEnvelopeTexts EnvelopeTextsOf(const TBlocks& blocks);
// Texts given as UTF-8 for blocks 1 to 10 (at 0 to 9); block 10 is broken
// into lines as its stored bytes are (see tovrell::MemoLines).
TEnvelopeTexts EnvelopeTextsOfUtf8(const std::array<std::string, BlockCount>& texts);

// How the outline is drawn. Pixels: the platform's one-pixel pen, pixel for
// pixel (the screen and the print image), scaled with the surface as
// squares. Lines: strokes one surface pixel wide through the middle of those
// pixels, the dots at the same pitch, so they stay sharp at any resolution
// (PDF pages, sharp prints). ForSurface: lines on a vector surface, pixels
// on any other.
enum class TOutlineStyle { ForSurface, Pixels, Lines };

// Draws outline, picture (while doc.PictureLoaded) and blocks 1 to 10, each
// block in its font, alignment and place with its text from `texts`.
// `surfaceFont` is the surface's live font: it carries over between blocks
// (a record with an empty face name keeps the face drawn before it) and from
// one drawing on the same surface to the next. A glyph the block's face
// lacks comes from a face that has it, as everywhere in Qt.
void DrawEnvelope(QPainter& painter, int surfaceWidth, const TEnvelopeTexts& texts, const TDocument& doc,
                  TFont& surfaceFont);
// The same with the picture given as an image of its own (a null image for
// none) instead of doc.Picture: a PDF holds an image drawn on many pages
// from the same QImage only once.
void DrawEnvelope(QPainter& painter, int surfaceWidth, const TEnvelopeTexts& texts, const TDocument& doc,
                  TFont& surfaceFont, const QImage& picture,
                  TOutlineStyle outline = TOutlineStyle::ForSurface);

// The envelope drawn on an image of its own, `surface` large, with a fresh
// surface font: what a print, a PDF export and the command line show.
QImage RenderEnvelope(const TDocument& doc, QSize surface, const TEnvelopeTexts& texts);
// The same with the picture given as an image of its own, as DrawEnvelope takes it.
QImage RenderEnvelope(const TDocument& doc, QSize surface, const TEnvelopeTexts& texts, const QImage& picture);

// Block 10's lines from its stored bytes (see tovrell::MemoLines).
QStringList MemoLinesFromText(const TShortString& text);

// The picture `doc` shows: its own while PictureLoaded, a null image
// otherwise; a view as PictureAsImage gives one.
QImage ShownPicture(const TDocument& doc);

}  // namespace tovrell
