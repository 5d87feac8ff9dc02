#pragma once
// Printing from the command line, through the same print path as the window:
//   print DOC.tvl [--printer NAME]   one page on a printer (the default one
//                                    unless NAME is given)
//   render DOC.tvl OUT.pdf [--page SIZE] [--vector]   the page such a print
//                                    produces, on a page whose whole area is
//                                    printable; --vector draws it with its
//                                    texts as text instead of as one image
// Both take --scale fit|actual and --offset X,Y (millimetres right and down)
// for the envelope's placement on the page, fitted and unmoved by default.

#include "CommandLine.h"
#include "EnvelopePdf.h"
#include "PrintedPage.h"

#include <QImage>
#include <QPageSize>
#include <QString>

#include <memory>

namespace tovrell {

// Where processes can be replaced, tovrell-cli hands this command to the
// print helper, which runs it with the printing libraries the tool itself
// does not load.
int PrintCommand(const CommandArguments& args);

// Envelopes sent to the printer --printer names (the default one without it)
// as one job, a page each.
class TEnvelopePrintJob {
 public:
  virtual ~TEnvelopePrintJob() = default;
  // The print image of one envelope, as PrintImageOf makes it.
  virtual void addPage(const QImage& printImage) = 0;
  virtual void finish() = 0;
};

// A print job for `command`. Where the tool leaves printing to its helper,
// this hands the whole command, as `args` holds it, to the helper instead
// and does not return.
std::unique_ptr<TEnvelopePrintJob> OpenPrintJob(const char* command, const CommandArguments& args);

// The envelope as a print draws it.
QImage PrintImageOf(const TDocument& doc);

// The placement --scale and --offset ask for. Throws UsageError for a value
// that is not one.
TPagePlacement PlacementOf(const CommandArguments& args);

// `render` with an OUT ending in .pdf (any case).
bool IsPdfPath(const QString& path);
int RenderPdfCommand(const CommandArguments& args);

// A standard page size by its key ("A4", "Letter", "Legal", ...), in any case.
// Throws UsageError for a name Qt does not know.
QPageSize PageSizeNamed(const QString& name);

}  // namespace tovrell
