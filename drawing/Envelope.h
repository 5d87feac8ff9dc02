#pragma once
// The one routine that draws an envelope: the preview, the print image, the
// command-line renderer and the tests all call DrawEnvelope.

#include "Document.h"
#include "LiveFont.h"

#include <QImage>
#include <QPainter>
#include <QSize>
#include <QStringList>

constexpr QSize PreviewSurfaceSize{597, 1100};
constexpr QSize PrintSurfaceSize{598, 1101};

// Draws outline, picture (while doc.PictureLoaded) and blocks 1 to 10.
// `surfaceFont` is the surface's live font: it carries over between blocks
// (a record with an empty face name keeps the face drawn before it) and from
// one drawing on the same surface to the next.
void DrawEnvelope(QPainter& painter, int surfaceWidth, const QStringList& memoLines,
                  const TDocument& doc, TFont& surfaceFont);

// Block 10's stored text split into the memo's lines (at CR LF).
QStringList MemoLinesFromText(const TShortString& text);

// The picture's pixels seen as a QImage without copying them; valid while
// `picture` is alive and unchanged.
QImage PictureAsImage(const TPicture& picture);
