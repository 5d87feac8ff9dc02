/*
 * Turns a configured QPrinter into a page job and prints a bitmap or an envelope through it. The
 * two print functions follow one path: get a job from StartPrintJob, add a single page, then
 * finish it. The printer's output format and the build decide where the pages go: a file, a CUPS
 * queue, or the QPrinter itself. With CUPS the print settings are read from the QPrinter and
 * passed as job options, so the printer has to be selected and given its paper before the job
 * starts.
 */
#include "Printing.h"

#include "Envelope.h"
#include "OsPath.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <span>

#if TOVRELL_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace tovrell {

namespace {

// The busy cursor for as long as it lives; a command-line run has no cursor.
class BusyCursor {
 public:
  BusyCursor() {
    if (active_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~BusyCursor() {
    if (active_) QGuiApplication::restoreOverrideCursor();
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  // Decided once, so the destructor restores a cursor exactly when the constructor set one. Qt
  // stacks override cursors, so these objects may nest. With no application instance the cast
  // yields null and nothing is set.
  const bool active_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

#if TOVRELL_HAVE_CUPS

// Where Qt's page setup leaves the CUPS options it adds (pages per sheet,
// page set, ...), as name, value, name, value.
const auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// Owns the option array that CUPS allocates. Count and pointer belong together: an add may move
// the array, so a pointer taken from options() is good only until the next add. A copy would free
// the same array twice.
class TCupsOptions {
 public:
  TCupsOptions() = default;
  TCupsOptions(const TCupsOptions&) = delete;
  TCupsOptions& operator=(const TCupsOptions&) = delete;
  ~TCupsOptions() { cupsFreeOptions(count_, options_); }

  void add(const QByteArray& name, const QByteArray& value) {
    count_ = cupsAddOption(name.constData(), value.constData(), count_, &options_);
  }
  int count() const { return count_; }
  cups_option_t* options() const { return options_; }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// The job's options: the printer's paper, orientation, copies and sides as
// they stand, and what its properties added.
void AddJobOptions(const QPrinter& printer, TCupsOptions& options) {
  const QPageLayout layout = printer.pageLayout();
  options.add("media", layout.pageSize().key().toLocal8Bit());
  if (layout.orientation() == QPageLayout::Landscape) options.add("landscape", "");
  if (printer.copyCount() > 1) {
    options.add("copies", QByteArray::number(printer.copyCount()));
    if (printer.collateCopies()) options.add("Collate", "True");
  }
  // Automatic duplex turns on the long edge for portrait pages and on the short edge for landscape
  // ones.
  const bool portrait = layout.orientation() == QPageLayout::Portrait;
  switch (printer.duplex()) {
    case QPrinter::DuplexNone: options.add("sides", "one-sided"); break;
    case QPrinter::DuplexAuto:
      options.add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
      break;
    case QPrinter::DuplexLongSide: options.add("sides", "two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: options.add("sides", "two-sided-short-edge"); break;
  }
  const QStringList added = printer.printEngine()->property(CupsOptionsProperty).toStringList();
  // Runs after the options above because cupsAddOption replaces a value already held under the
  // same name, so what the properties added wins. A last name without a value is skipped: of five
  // entries, the pairs at 0 and 2 are added and the fifth is left out.
  for (qsizetype i = 0; i + 1 < added.size(); i += 2)
    options.add(added[i].toLocal8Bit(), added[i + 1].toLocal8Bit());
}

// Has to be called before any further CUPS request, which would replace the last error. A null or
// empty reason falls back to the general text.
[[noreturn]] void FailWithSpoolersReason() {
  const char* reason = cupsLastErrorString();
  throw EPrinter(reason && *reason ? reason : InvalidPrinterText);
}

// Hands the finished PDF to the printer's queue as one job, streamed: nothing
// is written to a file on the way, and each step's refusal is reported. A
// job whose document is not complete is cancelled, so nothing half-made
// prints.
class TSpoolerDestination final : public TPageDestination {
 public:
  explicit TSpoolerDestination(const QPrinter& printer) : printer_(printer) {}

  void take(const TPieces& pdf) override {
    const BusyCursor busy;
    // The queue without an instance name ("queue/instance").
    const QByteArray queue = printer_.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    TCupsOptions options;
    AddJobOptions(printer_, options);
    const int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "", options.count(), options.options());
    // CUPS numbers its jobs from 1 and returns 0 for a failure. No job exists yet, so there is
    // nothing to cancel.
    if (job == 0) FailWithSpoolersReason();
    bool sent = false;
    try {
      if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, "", CUPS_FORMAT_PDF, 1) !=
          HTTP_STATUS_CONTINUE)
        FailWithSpoolersReason();
      // A refused piece throws out through the code producing the PDF, which ends the streaming at
      // once.
      pdf([&](std::span<const std::uint8_t> piece) {
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(piece.data()),
                                 piece.size()) != HTTP_STATUS_CONTINUE)
          FailWithSpoolersReason();
      });
      // Set before the finishing call: once all pieces are written the document is complete, so a
      // refusal there is reported without cancelling the job.
      sent = true;
      if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK) FailWithSpoolersReason();
    } catch (...) {
      // The spooler's reason was already read at the throw, so this request cannot displace it.
      if (!sent) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0);
      throw;
    }
  }

 private:
  // Held by reference and read only in take, so the printer must outlive this object, and changes
  // made to it before then reach the job options.
  const QPrinter& printer_;
};

#endif

}  // namespace

std::unique_ptr<TPageJob> StartPrintJob(QPrinter& printer, const TPagePlacement& placement,
                                        const QString& title) {
  const TPageSetup setup{printer.pageLayout(), printer.resolution(), placement, title};
  // Tested before isValid, so a PDF printer goes to its file without that check.
  if (printer.outputFormat() == QPrinter::PdfFormat)
    return std::make_unique<TPageJob>(
        std::make_unique<TFileDestination>(ToPath(printer.outputFileName()),
                                           printer.outputFileName().toStdString()),
        setup);
  if (!printer.isValid()) throw EPrinter(InvalidPrinterText);
#if TOVRELL_HAVE_CUPS
  return std::make_unique<TPageJob>(std::make_unique<TSpoolerDestination>(printer), setup);
#else
  printer.setDocName(QString());
  return std::make_unique<TPageJob>(printer, setup);
#endif
}

void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent, const TPagePlacement& placement) {
  const BusyCursor busy;
  const std::unique_ptr<TPageJob> job = StartPrintJob(printer, placement);
  job->addImage(bitmap, percent);
  job->finish();
}

void PrintEnvelopePage(QPrinter& printer, const TDocument& doc, const TEnvelopeTexts& texts,
                       const QImage& picture, TPrintQuality quality, const TPagePlacement& placement,
                       const QString& title) {
  const BusyCursor busy;
  const std::unique_ptr<TPageJob> job = StartPrintJob(printer, placement, title);
  job->addEnvelope(doc, texts, picture, quality);
  job->finish();
}

bool HasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString DefaultPrinterName() {
  // Asked first so that having no printers and having no default among them give different
  // messages.
  if (!HasPrinters()) throw EPrinter(NoPrintersText);
  const QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) throw EPrinter(NoDefaultPrinterText);
  return name;
}

void UsePrintersPaper(QPrinter& printer) {
  // The printer's own default, with the user's CUPS options (lpoptions) over it.
  const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
  if (paper.isValid()) printer.setPageSize(paper);
  // Read after the paper is set, since the minimum margins belong to the current page size. The
  // layout is a copy and takes effect only when set back.
  QPageLayout layout = printer.pageLayout();
  layout.setMargins(layout.minimumMargins());
  printer.setPageLayout(layout);
}

void SelectPrinter(QPrinter& printer, const QString& name) {
  const QString wanted = name.isEmpty() ? DefaultPrinterName() : name;
  // An unknown name is refused before the printer is touched.
  if (QPrinterInfo::printerInfo(wanted).isNull()) throw EPrinter(InvalidPrinterText);
  printer.setPrinterName(wanted);
  // setPrinterName returns nothing, so its effect is read back. A throw here leaves the printer
  // already changed.
  if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != wanted)
    throw EPrinter(InvalidPrinterText);
  UsePrintersPaper(printer);
}

}  // namespace tovrell
