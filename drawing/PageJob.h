#pragma once
// The one job behind every output of pages: a PDF export, a mail merge to a
// file or a printer, a print, and the print preview. It begins the output,
// makes its pages, sets their render hints, keeps the pages in a temporary
// file of its own while they are made, finishes the output, and gives each
// failure its one text. A job that is not finished delivers nothing.
//
// Each page holds one envelope placed as a print places its image (fitted to
// the printable area at its top left corner, or at actual size, then moved
// by the placement's offset), in one of two qualities: Exact pixels, the
// print image stretched pixel for pixel, or Sharp, the envelope itself drawn
// at the output's own resolution: outline as lines, texts as text, the
// picture stored once for all pages and without loss.

#include "Document.h"
#include "Envelope.h"
#include "FileWriter.h"
#include "LiveFont.h"
#include "PrintedPage.h"

#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

class QPagedPaintDevice;

namespace tovrell {

// PDFs are as fine as a high-resolution print of the same page.
constexpr int PdfDotsPerInch = 1200;

enum class TPrintQuality { ExactPixels, Sharp };

struct TPageSetup {
  // The paper and its margins; what lies inside the margins is printable.
  QPageLayout Layout;
  int Resolution = PdfDotsPerInch;
  TPagePlacement Placement;
  // The PDF's title: the document's name, or "Tovrell" for one without.
  QString Title;
};

// Where a finished job's PDF goes.
class TPageDestination {
 public:
  virtual ~TPageDestination() = default;
  // Takes the whole PDF. Throws with the failure's text: ECannotWrite for a
  // file, EPrinter with the spooler's reason for a printer.
  virtual void take(const TPieces& pdf) = 0;
};

// A file, written through the program's one file writer: complete, or as it
// was before. Its failures read "cannot write NAME: reason"; NAME is the
// path as the user gave it.
class TFileDestination final : public TPageDestination {
 public:
  TFileDestination(std::filesystem::path path, std::string name);
  void take(const TPieces& pdf) override;

 private:
  std::filesystem::path path_;
  std::string name_;
};

class TPageJob {
 public:
  // Up to this much of a PDF is kept in memory; a longer one goes on in a
  // temporary file, so a merge of any length takes the memory of a short one.
  static constexpr std::size_t HeldInMemory = std::size_t{1} << 20;

  // Pages of a PDF, handed to `destination` when the job is finished. The
  // temporary file is made in `spoolFolder` (the system's temporary folder
  // when empty). Throws EPrinter for a layout no PDF can have.
  TPageJob(std::unique_ptr<TPageDestination> destination, const TPageSetup& setup,
           std::filesystem::path spoolFolder = {}, std::size_t heldInMemory = HeldInMemory);
  // Pages drawn straight on `device` (a printer that takes no PDF) at the
  // setup's resolution; the layout is the device's own.
  TPageJob(QPagedPaintDevice& device, const TPageSetup& setup);
  // The whole sheet of the setup's paper as an image at its resolution,
  // white, with the page added last: the print preview.
  struct TSheet {};
  TPageJob(TSheet, const TPageSetup& setup);
  ~TPageJob();
  TPageJob(const TPageJob&) = delete;
  TPageJob& operator=(const TPageJob&) = delete;

  // A page with the envelope of `doc`'s blocks showing `texts`, and
  // `picture` (a null image for none; doc.Picture is not drawn, and the
  // same QImage on every page is stored once). Throws EPrinter when the
  // placement does not fit the page, before the page is begun, or when the
  // page cannot be made.
  void addEnvelope(const TDocument& doc, const TEnvelopeTexts& texts, const QImage& picture,
                   TPrintQuality quality);
  // A page with `bitmap` stretched pixel for pixel into its place, scaled by
  // percent (100: fitted exactly): the print image, a test page.
  void addImage(const QImage& bitmap, int percent);
  // Ends the output and delivers it. Throws ECannotWrite when the pages
  // could not be kept, and whatever the destination throws.
  void finish();

  // The sheet of a job made with TSheet.
  const QImage& sheet() const;

 private:
  struct TState;
  void beginPage(QSize placed);
  std::unique_ptr<TState> state_;
};

// The PDF title of the document stored at `path`: the file's name without
// its extension; empty (and so "Tovrell") for a document never stored.
QString DocumentTitle(const std::filesystem::path& path);

// The envelope of `doc` on one page of `setup`, drawn in `quality` with the
// document's own picture and `texts`, written to
// `path` ("cannot write NAME: reason" naming it as `name`).
void WriteEnvelopePdf(const TDocument& doc, const TEnvelopeTexts& texts, const TPageSetup& setup,
                      TPrintQuality quality, const std::filesystem::path& path, const std::string& name);

}  // namespace tovrell
