#pragma once
// Printing: the envelope drawn on an image of its own, sent to the printer as
// one page, as large as the printable area allows without distortion and
// anchored at its top left corner. Library code: no dialogs, failures are
// exceptions carrying the text the user is shown.

#include "PrintedPage.h"

#include <QImage>
#include <QString>

#include <memory>

class QPrinter;

namespace tovrell {

// Prints the bitmap as PagePdf's page of `printer`'s layout and resolution,
// under the busy cursor. A printer queue gets the page as one job with an
// empty name, sent straight to the spooler, so no half-written spool file can
// pass for a print; a PDF printer's file is written through the one file
// writer. Throws EPrinter (with the spooler's reason where it gives one) or,
// for the file, EInOutError.
void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent, const TPagePlacement& placement = {});

// Several pages sent as one job, each drawn as PrintBitmap draws its one
// page. The pages go into a PDF in a temporary file as they are added, so a
// long job takes no more memory than a short one, and reach the printer (or
// a PDF printer's file) only when the job is finished; a job that is not
// finished prints nothing.
class TPrintJob {
 public:
  // Throws EPrinter for a printer that cannot be used.
  explicit TPrintJob(QPrinter& printer);
  ~TPrintJob();
  TPrintJob(const TPrintJob&) = delete;
  TPrintJob& operator=(const TPrintJob&) = delete;

  void addPage(const QImage& bitmap, int percent, const TPagePlacement& placement = {});
  // Throws as PrintBitmap does.
  void finish();

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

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
