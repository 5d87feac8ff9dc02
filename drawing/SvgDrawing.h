#pragma once
// SVG drawings drawn by librsvg, the SVG library of the GNOME desktop: it
// draws filters (blurs, drop shadows), masks, clip paths and CSS as browsers
// do, where Qt's SVG module draws only SVG Tiny's static part.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <functional>
#include <memory>

namespace tovrell {

class TSvgDrawing {
 public:
  // Parses `bytes` (SVG, or SVG compressed with gzip). Throws EReadError
  // ("Stream read error") for a document cut short and EInvalidGraphic
  // ("Bitmap image is not valid") for anything librsvg refuses.
  explicit TSvgDrawing(const QByteArray& bytes);
  ~TSvgDrawing();
  TSvgDrawing(const TSvgDrawing&) = delete;
  TSvgDrawing& operator=(const TSvgDrawing&) = delete;

  // Its own size in pixels (its width and height, else its viewBox); empty
  // where it has none.
  QSize naturalSize() const;

  // The whole drawing fitted into an image of `size` (premultiplied ARGB,
  // transparent where nothing is drawn). Throws EOutOfMemory where the
  // image cannot be had, EInvalidGraphic where librsvg cannot draw it.
  QImage render(QSize size) const;

 private:
  struct THandle;
  std::unique_ptr<THandle> handle_;
};

}  // namespace tovrell
