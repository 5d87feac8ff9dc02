#pragma once
// Printing: the printer end of the page job (the spooler, or a PDF
// printer's file), the choice of printer and its paper. Library code: no
// dialogs, failures are exceptions carrying the text the user is shown.

#include "PageJob.h"
#include "PrintedPage.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

namespace tovrell {

// The page job of a print on `printer`: its paper, margins and resolution,
// the envelope placed by `placement`. A printer queue gets the finished PDF
// as one job with an empty name, streamed to the spooler piece by piece; a
// PDF printer's file is written through the one file writer. A job that is
// not finished prints nothing. Throws EPrinter for a printer that cannot be
// used.
std::unique_ptr<TPageJob> StartPrintJob(QPrinter& printer, const TPagePlacement& placement,
                                        const QString& title = {});

// Prints the bitmap on one page of `printer`, placed and scaled by percent,
// through StartPrintJob's job, under the busy cursor. Throws EPrinter (with
// the spooler's reason where it gives one) or ECannotWrite.
void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent, const TPagePlacement& placement = {});

// The envelope of `doc`'s blocks showing `texts` and `picture`,
// as TPageJob::addEnvelope draws them, on one page of `printer` in
// `quality`, under the busy cursor as PrintBitmap prints.
void PrintEnvelopePage(QPrinter& printer, const TDocument& doc, const TEnvelopeTexts& texts,
                       const QImage& picture, TPrintQuality quality, const TPagePlacement& placement,
                       const QString& title = {});

// True when at least one printer is installed.
bool HasPrinters();

// The system's default printer. Throws EPrinter with NoPrintersText when no
// printer is installed and with NoDefaultPrinterText when none is the default.
QString DefaultPrinterName();

// Gives `printer` the paper its printer is set up with (the queue's default
// page size and the user's CUPS options, as the print setup shows them), and
// the page's margins the least the printer allows, so the page is the whole
// printable area (Qt otherwise keeps A4 and margins of its own).
void UsePrintersPaper(QPrinter& printer);

// Points `printer` at the printer named `name`, or at the default printer when
// `name` is empty, with its paper and whole printable area. Throws EPrinter
// (InvalidPrinterText for an unknown name).
void SelectPrinter(QPrinter& printer, const QString& name);

}  // namespace tovrell
