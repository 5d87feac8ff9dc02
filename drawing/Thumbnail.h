#pragma once
// The small picture of a document that file managers show and the template
// gallery lists: the envelope as the preview draws it, scaled to fit a square.

#include "DocumentCodec.h"

#include <QImage>

#include <filesystem>

namespace tovrell {

// The largest thumbnail drawn: file managers ask for 1024 at most.
constexpr int MaxThumbnailSize = 4096;

// Reads the document at `path` for its thumbnail: everything but the picture
// as the file holds it, the picture cut down to what its area on the face
// can show (ReadDocumentScaledDown, with its checks and errors).
TDocumentContents ReadForThumbnail(const std::filesystem::path& path);

// An image of the envelope on the preview surface scaled to fit `size` ×
// `size` pixels (1 to MaxThumbnailSize), as every thumbnail is scaled.
QImage ScaledToThumbnail(const QImage& envelope, int size);

// The thumbnail of a document read by ReadForThumbnail.
QImage RenderThumbnail(TDocumentContents contents, int size);
// The thumbnail of the document at `path`; throws the reader's errors.
QImage RenderThumbnail(const std::filesystem::path& path, int size);

}  // namespace tovrell
