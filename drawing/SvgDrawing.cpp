#include "SvgDrawing.h"

#include "BitmapFile.h"
#include "Errors.h"

#include <QXmlStreamReader>

// GLib's headers name struct members "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <cairo.h>
#include <librsvg/rsvg.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cmath>

namespace tovrell {

namespace {

// An XML document cut short ends with its elements still open.
bool EndsEarly(const QByteArray& bytes) {
  if (bytes.startsWith("\x1f\x8b")) return false;  // compressed: librsvg says what it found
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) xml.readNext();
  return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

struct TGObject {
  void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

struct TSvgDrawing::THandle {
  RsvgHandle* handle = nullptr;
  ~THandle() {
    if (handle) g_object_unref(handle);
  }
};

TSvgDrawing::TSvgDrawing(const QByteArray& bytes) : handle_(std::make_unique<THandle>()) {
  const std::unique_ptr<GInputStream, TGObject> stream(
      g_memory_input_stream_new_from_data(bytes.constData(), bytes.size(), nullptr));
  GError* error = nullptr;
  handle_->handle =
      rsvg_handle_new_from_stream_sync(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  if (!handle_->handle) {
    if (error) g_error_free(error);
    if (EndsEarly(bytes)) throw EReadError("Stream read error");
    throw EInvalidGraphic("Bitmap image is not valid");
  }
  // Its own units are pixels at the CSS resolution, as a browser draws it.
  rsvg_handle_set_dpi(handle_->handle, 96);
}

TSvgDrawing::~TSvgDrawing() = default;

QSize TSvgDrawing::naturalSize() const {
  gdouble width = 0, height = 0;
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle_->handle, &width, &height) && width > 0 && height > 0)
    return QSize(static_cast<int>(std::ceil(width - 1e-6)), static_cast<int>(std::ceil(height - 1e-6)));
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength lengthW{}, lengthH{};
  RsvgRectangle viewBox{};
  rsvg_handle_get_intrinsic_dimensions(handle_->handle, &hasWidth, &lengthW, &hasHeight, &lengthH,
                                       &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
    return QSize(static_cast<int>(std::ceil(viewBox.width - 1e-6)),
                 static_cast<int>(std::ceil(viewBox.height - 1e-6)));
  return {};
}

QImage TSvgDrawing::render(QSize size) const {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EOutOfMemory();
  image.fill(Qt::transparent);
  // Cairo draws into the image's own pixels (its ARGB32 is Qt's
  // premultiplied ARGB32, a 32-bit value a pixel in the machine's order), in
  // tiles no wider or higher than a cairo surface may be.
  constexpr int Tile = 16384;
  for (int top = 0; top < size.height(); top += Tile)
    for (int left = 0; left < size.width(); left += Tile) {
      cairo_surface_t* surface = cairo_image_surface_create_for_data(
          image.bits() + top * image.bytesPerLine() + left * 4, CAIRO_FORMAT_ARGB32,
          std::min(Tile, size.width() - left), std::min(Tile, size.height() - top),
          static_cast<int>(image.bytesPerLine()));
      cairo_t* cairo = cairo_create(surface);
      const RsvgRectangle viewport{-static_cast<double>(left), -static_cast<double>(top),
                                   static_cast<double>(size.width()), static_cast<double>(size.height())};
      GError* error = nullptr;
      const gboolean drawn = rsvg_handle_render_document(handle_->handle, cairo, &viewport, &error);
      const bool failed = cairo_status(cairo) != CAIRO_STATUS_SUCCESS;
      cairo_destroy(cairo);
      cairo_surface_destroy(surface);
      if (error) g_error_free(error);
      if (!drawn || failed) throw EInvalidGraphic("Bitmap image is not valid");
    }
  return image;
}

}  // namespace tovrell
