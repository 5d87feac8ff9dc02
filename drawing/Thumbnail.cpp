#include "Thumbnail.h"

#include "DocumentPreview.h"
#include "Envelope.h"

#include <utility>

namespace tovrell {

TDocumentContents ReadForThumbnail(const std::filesystem::path& path) {
  // The picture is only ever drawn into its area on the face, so no more of
  // it is read than that area can show.
  return ReadDocumentScaledDown(path, PictureArea.width(), PictureArea.height());
}

QImage ScaledToThumbnail(const QImage& envelope, int size) {
  return envelope.convertToFormat(QImage::Format_RGB32)
      .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage RenderThumbnail(TDocumentContents contents, int size) {
  TDocument doc;
  doc.Blocks = contents.Blocks;
  doc.Picture = std::move(contents.Picture);
  doc.PictureLoaded = true;
  return ScaledToThumbnail(
      RenderEnvelope(doc, PreviewSurfaceSize, EnvelopeTextsOf(doc.Blocks)), size);
}

QImage RenderThumbnail(const std::filesystem::path& path, int size) {
  return RenderThumbnail(ReadForThumbnail(path), size);
}

}  // namespace tovrell
