#pragma once
// Reading a Windows bitmap file into the document's 24-bit picture.

#include "Document.h"
#include "Errors.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace tovrell {

// The file could not be opened: "Cannot open file "<full path>". <reason>".
class EFOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file ends before what its headers promise: "Stream read error".
class EReadError : public std::runtime_error {
 public:
  EReadError() : std::runtime_error("Stream read error") {}
};

// Not a bitmap, or a bitmap header that cannot be used: "Bitmap image is not valid".
class EInvalidGraphic : public std::runtime_error {
 public:
  EInvalidGraphic() : std::runtime_error("Bitmap image is not valid") {}
};

// Reads any standard form of bitmap file (1, 2, 4, 8, 16, 24, 32 bits; RLE4,
// RLE8, bit fields with or without alpha; bottom-up or top-down; Windows or
// OS/2 core headers) and returns it as 24-bit BGR rows top-down, alpha
// dropped. An empty file gives an empty 0 x 0
// picture. The headers are checked before the pixel data is read, and no
// more is read than they call for; a picture of more than `maxPixels` pixels
// is refused as EOutOfMemory, as is one over the picture-size limit.
TPicture LoadBitmapFile(const QString& path,
                        std::int64_t maxPixels = std::numeric_limits<std::int64_t>::max());

// The same for a file's bytes already in memory.
TPicture DecodeBitmap(const QByteArray& bytes,
                      std::int64_t maxPixels = std::numeric_limits<std::int64_t>::max());

}  // namespace tovrell
