#include "EnvelopePdf.h"

#include "Envelope.h"
#include "Printing.h"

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

TEnvelopePdf::TEnvelopePdf(QIODevice& out, const QPageLayout& layout, int resolution)
    : writer_(std::make_unique<QPdfWriter>(&out)) {
  KeepHeapForNextPage();
  writer_->setResolution(resolution);
  if (!writer_->setPageLayout(layout)) throw EPrinter(InvalidPrinterText);
  writer_->setCreator(QStringLiteral("Tovrell"));
}

TEnvelopePdf::~TEnvelopePdf() {
  if (painter_.isActive()) painter_.end();
}

void TEnvelopePdf::addPage(const TDocument& doc, const QImage& picture) {
  if (empty_) {
    if (!painter_.begin(writer_.get())) throw EPrinter(InvalidPrinterText);
  } else if (!writer_->newPage()) {
    throw EPrinter(InvalidPrinterText);
  }
  empty_ = false;
  // The print image's surface, scaled as its pixels are stretched on paper.
  const QSize size = FitToPage(PrintSurfaceSize, QSize(writer_->width(), writer_->height()), 100);
  painter_.save();
  painter_.scale(static_cast<qreal>(size.width()) / PrintSurfaceSize.width(),
                 static_cast<qreal>(size.height()) / PrintSurfaceSize.height());
  painter_.setClipRect(QRect(QPoint(0, 0), PrintSurfaceSize));
  DrawEnvelope(painter_, PrintSurfaceSize.width(), MemoLinesFromText(doc.Blocks[BlockCount].Text), doc,
               surfaceFont_, picture);
  painter_.restore();
}

void TEnvelopePdf::finish() {
  if (empty_ && !painter_.begin(writer_.get())) throw EPrinter(InvalidPrinterText);
  if (!painter_.end()) throw EPrinter(InvalidPrinterText);
}

}  // namespace tovrell
