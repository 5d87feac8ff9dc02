#include "SvgDrawing.h"

#include "BitmapFile.h"
#include "Errors.h"

#include <QLibrary>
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

// librsvg and what it draws with (GLib, cairo) are loaded when the first
// drawing is read, not with the program: they are most of a start's loading
// of libraries, and most documents have no drawing.
struct TRsvg {
  decltype(&g_memory_input_stream_new_from_data) memoryStream = nullptr;
  decltype(&g_object_unref) unref = nullptr;
  decltype(&g_error_free) freeError = nullptr;
  decltype(&rsvg_handle_new_from_stream_sync) newHandle = nullptr;
  decltype(&rsvg_handle_set_dpi) setDpi = nullptr;
  decltype(&rsvg_handle_get_intrinsic_size_in_pixels) sizeInPixels = nullptr;
  decltype(&rsvg_handle_get_intrinsic_dimensions) dimensions = nullptr;
  decltype(&rsvg_handle_render_document) renderDocument = nullptr;
  decltype(&cairo_image_surface_create_for_data) surfaceForData = nullptr;
  decltype(&cairo_surface_destroy) destroySurface = nullptr;
  decltype(&cairo_create) createContext = nullptr;
  decltype(&cairo_status) status = nullptr;
  decltype(&cairo_destroy) destroyContext = nullptr;
  bool loaded = false;
};

template <typename Function>
bool Resolve(QLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.resolve(name));
  return function != nullptr;
}

const TRsvg& Rsvg() {
  static const TRsvg rsvg = [] {
    TRsvg r;
    // Never unloaded: GLib's types cannot be.
    static QLibrary library(QStringLiteral("rsvg-2"), 2);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load()) return r;
    // The library's own dependencies answer for GLib's and cairo's names.
    r.loaded = Resolve(library, "g_memory_input_stream_new_from_data", r.memoryStream) &&
               Resolve(library, "g_object_unref", r.unref) && Resolve(library, "g_error_free", r.freeError) &&
               Resolve(library, "rsvg_handle_new_from_stream_sync", r.newHandle) &&
               Resolve(library, "rsvg_handle_set_dpi", r.setDpi) &&
               Resolve(library, "rsvg_handle_get_intrinsic_size_in_pixels", r.sizeInPixels) &&
               Resolve(library, "rsvg_handle_get_intrinsic_dimensions", r.dimensions) &&
               Resolve(library, "rsvg_handle_render_document", r.renderDocument) &&
               Resolve(library, "cairo_image_surface_create_for_data", r.surfaceForData) &&
               Resolve(library, "cairo_surface_destroy", r.destroySurface) &&
               Resolve(library, "cairo_create", r.createContext) &&
               Resolve(library, "cairo_status", r.status) &&
               Resolve(library, "cairo_destroy", r.destroyContext);
    return r;
  }();
  return rsvg;
}

// An XML document cut short ends with its elements still open.
bool EndsEarly(const QByteArray& bytes) {
  if (bytes.startsWith("\x1f\x8b")) return false;  // compressed: librsvg says what it found
  QXmlStreamReader xml(bytes);
  while (!xml.atEnd()) xml.readNext();
  return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

}  // namespace

struct TSvgDrawing::THandle {
  RsvgHandle* handle = nullptr;
  ~THandle() {
    if (handle) Rsvg().unref(handle);
  }
};

TSvgDrawing::TSvgDrawing(const QByteArray& bytes) : handle_(std::make_unique<THandle>()) {
  const TRsvg& rsvg = Rsvg();
  if (!rsvg.loaded) throw EInvalidGraphic();
  GInputStream* stream = rsvg.memoryStream(bytes.constData(), bytes.size(), nullptr);
  GError* error = nullptr;
  handle_->handle = rsvg.newHandle(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  rsvg.unref(stream);
  if (error) rsvg.freeError(error);
  if (!handle_->handle) {
    if (EndsEarly(bytes)) throw EReadError();
    throw EInvalidGraphic();
  }
  // Its own units are pixels at the CSS resolution, as a browser draws it.
  rsvg.setDpi(handle_->handle, 96);
}

TSvgDrawing::~TSvgDrawing() = default;

QSize TSvgDrawing::naturalSize() const {
  const TRsvg& rsvg = Rsvg();
  gdouble width = 0, height = 0;
  if (rsvg.sizeInPixels(handle_->handle, &width, &height) && width > 0 && height > 0)
    return QSize(static_cast<int>(std::ceil(width - 1e-6)), static_cast<int>(std::ceil(height - 1e-6)));
  gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
  RsvgLength lengthW{}, lengthH{};
  RsvgRectangle viewBox{};
  rsvg.dimensions(handle_->handle, &hasWidth, &lengthW, &hasHeight, &lengthH, &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
    return QSize(static_cast<int>(std::ceil(viewBox.width - 1e-6)),
                 static_cast<int>(std::ceil(viewBox.height - 1e-6)));
  return {};
}

QImage TSvgDrawing::render(QSize size) const {
  const TRsvg& rsvg = Rsvg();
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) throw EOutOfMemory();
  image.fill(Qt::transparent);
  // Cairo draws into the image's own pixels (its ARGB32 is Qt's
  // premultiplied ARGB32, a 32-bit value a pixel in the machine's order), in
  // tiles no wider or higher than a cairo surface may be.
  constexpr int Tile = 16384;
  for (int top = 0; top < size.height(); top += Tile)
    for (int left = 0; left < size.width(); left += Tile) {
      cairo_surface_t* surface =
          rsvg.surfaceForData(image.bits() + top * image.bytesPerLine() + left * 4, CAIRO_FORMAT_ARGB32,
                              std::min(Tile, size.width() - left), std::min(Tile, size.height() - top),
                              static_cast<int>(image.bytesPerLine()));
      cairo_t* cairo = rsvg.createContext(surface);
      const RsvgRectangle viewport{-static_cast<double>(left), -static_cast<double>(top),
                                   static_cast<double>(size.width()), static_cast<double>(size.height())};
      GError* error = nullptr;
      const gboolean drawn = rsvg.renderDocument(handle_->handle, cairo, &viewport, &error);
      const bool failed = rsvg.status(cairo) != CAIRO_STATUS_SUCCESS;
      rsvg.destroyContext(cairo);
      rsvg.destroySurface(surface);
      if (error) rsvg.freeError(error);
      if (!drawn || failed) throw EInvalidGraphic();
    }
  return image;
}

}  // namespace tovrell
