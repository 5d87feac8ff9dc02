#pragma once
// Printing from the command line, through the same print path as the window:
//   print DOC.tvl [--printer NAME] [--sharp]   one page on a printer (the
//                                    default one unless NAME is given): the
//                                    print image, or with --sharp the envelope
//                                    drawn at the printer's resolution
//   render DOC.tvl OUT.pdf [--page SIZE] [--vector]   the page such a print
//                                    produces, on a page whose whole area is
//                                    printable; --vector draws it sharp, as
//                                    lines and text, instead of as one image
// Both take --scale fit|actual and --offset X,Y (millimetres right and down)
// for the envelope's placement on the page, fitted and unmoved by default.

#include "CommandLine.h"
#include "PageJob.h"
#include "PrintedPage.h"

#include <QPageSize>
#include <QString>

#include <memory>

namespace tovrell {

// Where processes can be replaced, tovrell-cli hands this command to the
// print helper, which runs it with the printing libraries the tool itself
// does not load.
int PrintCommand(const CommandArguments& args);

// The page job of a print on the printer --printer names (the default one
// without it), on its paper, with `placement`. Where the tool leaves printing
// to its helper, this hands the whole command, as `args` holds it, to the
// helper instead and does not return.
std::shared_ptr<TPageJob> OpenPrintJob(const char* command, const CommandArguments& args,
                                       const TPagePlacement& placement, const QString& title);

// The PDF title of the document at `path`: its name without the extension,
// empty for the standard input.
QString TitleOf(const TFileArgument& path);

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
