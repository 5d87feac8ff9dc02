#pragma once
// Reading a Windows bitmap file into the document's 24-bit picture.

#include "Document.h"
#include "Errors.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <string>

// The file could not be opened: "Cannot open file "<full path>". <reason>".
class EFOpenError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The file ends before what its headers promise: "Stream read error".
class EReadError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Not a bitmap, or a bitmap header that cannot be used: "Bitmap image is not valid".
class EInvalidGraphic : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Largest picture accepted, in pixels (a 32-bit working image of 256 MiB).
constexpr qint64 MaxBitmapPixels = qint64{64} * 1024 * 1024;

// Reads any standard form of bitmap file (1, 4, 8, 16, 24, 32 bits; RLE4,
// RLE8, bit fields; bottom-up or top-down; Windows or OS/2 core headers) and
// returns it as 24-bit BGR rows top-down. An empty file gives an empty 0 x 0
// picture.
TPicture LoadBitmapFile(const QString& path);

// The same for a file's bytes already in memory.
TPicture DecodeBitmap(const QByteArray& bytes);
