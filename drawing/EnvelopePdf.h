#pragma once
// Envelopes as the pages of a PDF drawn as vectors: each placed on its page
// as a print places its image (fitted to the printable area, at its top left
// corner), its texts kept as text, so they can be selected and searched. The
// picture is drawn from one image for every page, so the file holds it once
// however many pages there are. Pages are written as they are added.

#include "Document.h"
#include "LiveFont.h"
#include "PrintedPage.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <memory>
#include <string_view>

class QIODevice;
class QPageLayout;
class QPdfWriter;

namespace tovrell {

// PDFs are as fine as a high-resolution print of the same page.
constexpr int PdfDotsPerInch = 1200;

class TEnvelopePdf {
 public:
  // Writes to `out`, which must stay open while the pages are added, each
  // envelope placed as a print with `placement` places its image. Throws
  // EPrinter for a layout the writer refuses.
  TEnvelopePdf(QIODevice& out, const QPageLayout& layout, int resolution,
               const TPagePlacement& placement = {});
  ~TEnvelopePdf();
  TEnvelopePdf(const TEnvelopePdf&) = delete;
  TEnvelopePdf& operator=(const TEnvelopePdf&) = delete;

  // A page with `doc`'s blocks and `picture` (a null image for none; the
  // same QImage on every page to have it stored once). doc.Picture is not
  // drawn. Throws EPrinter when the page cannot be made.
  void addPage(const TDocument& doc, const QImage& picture);
  // Ends the file. Throws EPrinter when it cannot be completed.
  void finish();

 private:
  std::unique_ptr<QPdfWriter> writer_;
  QPainter painter_;
  TFont surfaceFont_;
  int resolution_;
  TPagePlacement placement_;
  bool empty_ = true;
};

// A PDF of envelope pages that exists only once it is whole: the pages go to
// a temporary file of their own as they are added, and the finished bytes
// are handed over at the end, so a long export takes no more memory than a
// short one, and one that fails or is abandoned leaves nothing behind.
class TEnvelopePdfFile {
 public:
  // Throws EInOutError when the temporary file cannot be made, EPrinter as
  // TEnvelopePdf does.
  explicit TEnvelopePdfFile(const QPageLayout& layout, const TPagePlacement& placement = {});
  ~TEnvelopePdfFile();
  TEnvelopePdfFile(const TEnvelopePdfFile&) = delete;
  TEnvelopePdfFile& operator=(const TEnvelopePdfFile&) = delete;

  void addPage(const TDocument& doc, const QImage& picture) { pdf_->addPage(doc, picture); }
  // Ends the PDF; its bytes stay valid while this object lives. Throws
  // EPrinter or EInOutError.
  std::string_view finish();

 private:
  QTemporaryFile file_;
  std::unique_ptr<TEnvelopePdf> pdf_;
};

}  // namespace tovrell
