#include "Printing.h"

#include "FileWriter.h"
#include "OsPath.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <string_view>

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
  const bool active_ = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
};

#if TOVRELL_HAVE_CUPS

// Where Qt's page setup leaves the CUPS options it adds (pages per sheet,
// page set, ...), as name, value, name, value.
const auto CupsOptionsProperty = QPrintEngine::PrintEnginePropertyKey(0xfe00);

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
  for (qsizetype i = 0; i + 1 < added.size(); i += 2)
    options.add(added[i].toLocal8Bit(), added[i + 1].toLocal8Bit());
}

[[noreturn]] void FailWithSpoolersReason() {
  const char* reason = cupsLastErrorString();
  throw EPrinter(reason && *reason ? reason : InvalidPrinterText);
}

// Hands the page to the printer's queue as one job, streamed: nothing is
// written to a file on the way, and each step's refusal is reported.
void SendToSpooler(const QPrinter& printer, const QByteArray& pdf) {
  // The queue without an instance name ("queue/instance").
  const QByteArray queue = printer.printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
  TCupsOptions options;
  AddJobOptions(printer, options);
  const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.constData(), "", options.count(), options.options());
  if (job == 0) FailWithSpoolersReason();
  const auto cancel = [&] { cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), job, 0); };
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.constData(), job, "", CUPS_FORMAT_PDF, 1) !=
          HTTP_STATUS_CONTINUE ||
      cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<std::size_t>(pdf.size())) !=
          HTTP_STATUS_CONTINUE) {
    const std::string reason = cupsLastErrorString();
    cancel();
    throw EPrinter(reason.empty() ? InvalidPrinterText : reason);
  }
  if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.constData()) != IPP_STATUS_OK) FailWithSpoolersReason();
}

#endif

}  // namespace

void PrintBitmap(QPrinter& printer, const QImage& bitmap, int percent, const TPagePlacement& placement) {
  const BusyCursor busy;
  if (printer.outputFormat() == QPrinter::PdfFormat) {
    const QByteArray pdf = PagePdf(printer.pageLayout(), printer.resolution(), bitmap, percent, placement);
    tovrell::WriteFileAtomically(tovrell::ToPath(printer.outputFileName()),
                                 std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    return;
  }
  if (!printer.isValid()) throw EPrinter(InvalidPrinterText);
#if TOVRELL_HAVE_CUPS
  SendToSpooler(printer, PagePdf(printer.pageLayout(), printer.resolution(), bitmap, percent, placement));
#else
  printer.setDocName(QString());
  DrawFittedPage(printer, printer.resolution(), bitmap, percent, placement);
#endif
}

struct TPrintJob::TState {
  QPrinter& printer;
  QTemporaryFile file;
  std::unique_ptr<QPdfWriter> writer;
  QPagedPaintDevice* device = nullptr;
  QPainter painter;
  bool empty = true;
};

TPrintJob::TPrintJob(QPrinter& printer) : state_(new TState{printer, {}, {}, nullptr, {}, true}) {
  if (printer.outputFormat() != QPrinter::PdfFormat && !printer.isValid()) throw EPrinter(InvalidPrinterText);
#if !TOVRELL_HAVE_CUPS
  if (printer.outputFormat() != QPrinter::PdfFormat) {
    printer.setDocName(QString());
    state_->device = &printer;
    return;
  }
#endif
  if (!state_->file.open()) throw EPrinter(InvalidPrinterText);
  state_->writer = std::make_unique<QPdfWriter>(&state_->file);
  state_->writer->setResolution(printer.resolution());
  if (!state_->writer->setPageLayout(printer.pageLayout())) throw EPrinter(InvalidPrinterText);
  state_->device = state_->writer.get();
}

TPrintJob::~TPrintJob() {
  if (state_->painter.isActive()) state_->painter.end();
}

void TPrintJob::addPage(const QImage& bitmap, int percent, const TPagePlacement& placement) {
  const QSize printable(state_->device->width(), state_->device->height());
  const int resolution = state_->printer.resolution();
  // Refused before a page is begun: nothing half-made reaches the printer.
  PlaceOnPage(bitmap.size(), printable, resolution, percent, placement);
  if (state_->empty) {
    if (!state_->painter.begin(state_->device)) throw EPrinter(InvalidPrinterText);
  } else if (!state_->device->newPage()) {
    throw EPrinter(InvalidPrinterText);
  }
  state_->empty = false;
  DrawPlaced(state_->painter, printable, resolution, bitmap, percent, placement);
}

void TPrintJob::finish() {
  const BusyCursor busy;
  if (state_->empty && !state_->painter.begin(state_->device)) throw EPrinter(InvalidPrinterText);
  if (!state_->painter.end()) throw EPrinter(InvalidPrinterText);
  if (!state_->writer) return;
  state_->file.flush();
  const qint64 size = state_->file.size();
  const uchar* pdf = size > 0 ? state_->file.map(0, size) : nullptr;
  if (!pdf) throw EPrinter(InvalidPrinterText);
  const std::string_view bytes(reinterpret_cast<const char*>(pdf), static_cast<std::size_t>(size));
  if (state_->printer.outputFormat() == QPrinter::PdfFormat) {
    tovrell::WriteFileAtomically(tovrell::ToPath(state_->printer.outputFileName()), bytes);
    return;
  }
#if TOVRELL_HAVE_CUPS
  SendToSpooler(state_->printer, QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
#endif
}

bool HasPrinters() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

QString DefaultPrinterName() {
  if (!HasPrinters()) throw EPrinter(NoPrintersText);
  const QString name = QPrinterInfo::defaultPrinterName();
  if (name.isEmpty()) throw EPrinter(NoDefaultPrinterText);
  return name;
}

void UsePrintersPaper(QPrinter& printer) {
  // The printer's own default, with the user's CUPS options (lpoptions) over it.
  const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
  if (paper.isValid()) printer.setPageSize(paper);
  QPageLayout layout = printer.pageLayout();
  layout.setMargins(layout.minimumMargins());
  printer.setPageLayout(layout);
}

void SelectPrinter(QPrinter& printer, const QString& name) {
  const QString wanted = name.isEmpty() ? DefaultPrinterName() : name;
  if (QPrinterInfo::printerInfo(wanted).isNull()) throw EPrinter(InvalidPrinterText);
  printer.setPrinterName(wanted);
  if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName() != wanted)
    throw EPrinter(InvalidPrinterText);
  UsePrintersPaper(printer);
}

}  // namespace tovrell
