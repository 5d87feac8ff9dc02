#include "EnvelopePdf.h"

#include "Envelope.h"
#include "Errors.h"
#include "OsFile.h"
#include "PrintedPage.h"

#include <QPageLayout>
#include <QPdfWriter>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovrell {

namespace {

// The writer allocates and frees each page's buffers, some larger than the
// C library's first bound for mapping memory of its own; until it has raised
// that bound, each page maps, unmaps and trims memory, which costs more than
// drawing the page. Setting the bounds at once ends that from the first page.
void KeepHeapForNextPage() {
#if defined(__GLIBC__)
  static const bool kept =
      mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && mallopt(M_TRIM_THRESHOLD, 64 << 20) != 0;
  (void)kept;
#endif
}

}  // namespace

TEnvelopePdf::TEnvelopePdf(QIODevice& out, const QPageLayout& layout, int resolution,
                           const TPagePlacement& placement)
    : writer_(std::make_unique<QPdfWriter>(&out)), resolution_(resolution), placement_(placement) {
  KeepHeapForNextPage();
  writer_->setResolution(resolution);
  if (!writer_->setPageLayout(layout)) throw EPrinter(InvalidPrinterText);
  writer_->setCreator(QStringLiteral("Tovrell"));
}

TEnvelopePdf::~TEnvelopePdf() {
  if (painter_.isActive()) painter_.end();
}

void TEnvelopePdf::addPage(const TDocument& doc, const QImage& picture) {
  // The print image's surface, placed and scaled as its pixels are on paper;
  // refused before a page is begun.
  const QSize printable(writer_->width(), writer_->height());
  const QRect rect = PlaceOnPage(PrintSurfaceSize, printable, resolution_, 100, placement_);
  if (empty_) {
    if (!painter_.begin(writer_.get())) throw EPrinter(InvalidPrinterText);
  } else if (!writer_->newPage()) {
    throw EPrinter(InvalidPrinterText);
  }
  empty_ = false;
  painter_.save();
  // A printer cannot mark outside its printable area.
  painter_.setClipRect(QRect(QPoint(0, 0), printable));
  painter_.translate(rect.topLeft());
  painter_.scale(static_cast<qreal>(rect.width()) / PrintSurfaceSize.width(),
                 static_cast<qreal>(rect.height()) / PrintSurfaceSize.height());
  painter_.setClipRect(QRect(QPoint(0, 0), PrintSurfaceSize), Qt::IntersectClip);
  DrawEnvelope(painter_, PrintSurfaceSize.width(), MemoLinesFromText(doc.Blocks[BlockCount].Text), doc,
               surfaceFont_, picture);
  painter_.restore();
}

void TEnvelopePdf::finish() {
  if (empty_ && !painter_.begin(writer_.get())) throw EPrinter(InvalidPrinterText);
  if (!painter_.end()) throw EPrinter(InvalidPrinterText);
}

TEnvelopePdfFile::TEnvelopePdfFile(const QPageLayout& layout, const TPagePlacement& placement) {
  if (!file_.open()) FailWithLastOsError(file_.fileTemplate().toStdString());
  pdf_ = std::make_unique<TEnvelopePdf>(file_, layout, PdfDotsPerInch, placement);
}

TEnvelopePdfFile::~TEnvelopePdfFile() = default;

std::string_view TEnvelopePdfFile::finish() {
  pdf_->finish();
  // The temporary file's own failures (its disk full, say) are the errors of
  // the export: the system's error is still the one they left.
  if (!file_.flush()) FailWithLastOsError(file_.fileName().toStdString());
  const qint64 size = file_.size();
  const uchar* bytes = size > 0 ? file_.map(0, size) : nullptr;
  if (!bytes) FailWithLastOsError(file_.fileName().toStdString());
  return {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

}  // namespace tovrell
