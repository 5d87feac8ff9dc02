#pragma once
// Printing from the command line, through the same print path as the window:
//   print DOC.tvl [--printer NAME]   one page on a printer (the default one
//                                    unless NAME is given)
//   render DOC.tvl OUT.pdf [--page SIZE] [--vector]   the page such a print
//                                    produces, on a page whose whole area is
//                                    printable; --vector draws it with its
//                                    texts as text instead of as one image

#include "CommandLine.h"

#include <QImage>
#include <QPageSize>
#include <QString>

namespace tovrell {

int PrintCommand(const CommandArguments& args);

// The image a print sends of `doc`.
QImage PrintImageOf(const TDocument& doc);

// PDFs are as fine as a high-resolution print of the same page.
constexpr int PdfDotsPerInch = 1200;

// `render` with an OUT ending in .pdf (any case).
bool IsPdfPath(const QString& path);
int RenderPdfCommand(const CommandArguments& args);

// A standard page size by its key ("A4", "Letter", "Legal", ...), in any case.
// Throws UsageError for a name Qt does not know.
QPageSize PageSizeNamed(const QString& name);

}  // namespace tovrell
