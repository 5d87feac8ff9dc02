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
#include <QStringList>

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

// How the outline is drawn. Pixels: the platform's one-pixel pen, pixel for
// pixel (the screen and the print image), scaled with the surface as
// squares. Lines: strokes one surface pixel wide through the middle of those
// pixels, the dots at the same pitch, so they stay sharp at any resolution
// (PDF pages, sharp prints). ForSurface: lines on a vector surface, pixels
// on any other.
enum class TOutlineStyle { ForSurface, Pixels, Lines };

// Draws outline, picture (while doc.PictureLoaded) and blocks 1 to 10.
// `surfaceFont` is the surface's live font: it carries over between blocks
// (a record with an empty face name keeps the face drawn before it) and from
// one drawing on the same surface to the next.
void DrawEnvelope(QPainter& painter, int surfaceWidth, const QStringList& memoLines, const TDocument& doc,
                  TFont& surfaceFont);
// The same with the picture given as an image of its own (a null image for
// none) instead of doc.Picture: a PDF holds an image drawn on many pages
// from the same QImage only once.
void DrawEnvelope(QPainter& painter, int surfaceWidth, const QStringList& memoLines, const TDocument& doc,
                  TFont& surfaceFont, const QImage& picture,
                  TOutlineStyle outline = TOutlineStyle::ForSurface);

// The envelope drawn on an image of its own, `surface` large, with a fresh
// surface font: what a print, a PDF export and the command line show.
QImage RenderEnvelope(const TDocument& doc, QSize surface, const QStringList& memoLines);
// The same with the picture given as an image of its own, as DrawEnvelope takes it.
QImage RenderEnvelope(const TDocument& doc, QSize surface, const QStringList& memoLines,
                      const QImage& picture);

// Block 10's lines from its stored bytes (see tovrell::MemoLines).
QStringList MemoLinesFromText(const TShortString& text);

// The picture `doc` shows: its own while PictureLoaded, a null image
// otherwise; a view as PictureAsImage gives one.
QImage ShownPicture(const TDocument& doc);

}  // namespace tovrell
