#pragma once
// Reading a picture file of any common format into the document's 24-bit
// picture: bitmaps by the program's own exact decoder, SVG drawings by
// librsvg (SvgDrawing.h), everything else (PNG, JPEG, GIF, WebP, TIFF, ICO,
// ...) by Qt's image plugins. The format is judged by the file's content,
// never by its name.

#include "BitmapFile.h"
#include "Document.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <limits>
#include <optional>

namespace tovrell {

// An SVG becomes a picture of its own aspect as large as fits the face's
// picture area at four times the preview's density, so a stretched drawing
// stays sharp on paper ...
inline constexpr QSize SvgRenderBox{483 * 4, 514 * 4};
// ... and never smaller than the face's area itself, either way.
inline constexpr QSize SvgLeastSize{483, 514};

// The picture's pixels seen as a QImage without copying them; valid while
// `picture` is alive and unchanged. A null image for an empty picture.
QImage PictureAsImage(const TPicture& picture);

// Loads the picture in `path`. A bitmap behaves exactly as LoadBitmapFile;
// other formats give their first frame or page (the largest image of an icon),
// turned upright by their EXIF orientation, converted to sRGB, with alpha laid
// over white and 16-bit channels rounded. Failures are the bitmap loader's:
// EFOpenError, EReadError ("Stream read error") for a file that ends early,
// EInvalidGraphic ("Bitmap image is not valid") for anything unreadable, and
// EOutOfMemory for a picture over the size limit or over `maxPixels`, found
// from its header before its pixels are decoded.
TPicture LoadPictureFile(const QString& path,
                         std::int64_t maxPixels = std::numeric_limits<std::int64_t>::max());

// The same for a file's bytes already in memory.
TPicture DecodePicture(const QByteArray& bytes,
                       std::int64_t maxPixels = std::numeric_limits<std::int64_t>::max());

// An image decoded already (one from the clipboard) as the document's
// picture, converted as LoadPictureFile converts what it decodes; EOutOfMemory
// for one over the size limit.
TPicture PictureFromImage(const QImage& image);

// What the picture dialog shows for `path`: the picture scaled down to fit
// `box` (never up), decoded at that size where the format allows; a null image
// for a file that cannot be shown. Where the whole picture had to be decoded
// for it (a bitmap), that picture goes to `whole` when given, as
// LoadPictureFile would have returned it.
QImage PreviewPictureFile(const QString& path, QSize box, std::optional<TPicture>* whole = nullptr);

}  // namespace tovrell
