#include "Printing.h"

#include "FileWriter.h"
#include "MulDiv.h"
#include "OsPath.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#if TOVRELL_HAVE_CUPS
#include <cups/cups.h>
#endif

namespace tovrell {

namespace {

// value × percent / 100, the division in floating point, halves to even
// whatever rounding mode the floating-point unit happens to be in.
int ScaleByPercent(int value, int percent) {
  const double scaled = static_cast<double>(std::int64_t{value} * percent) / 100.0;
  double rounded = std::floor(scaled);
  const double fraction = scaled - rounded;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) rounded += 1.0;
  return static_cast<int>(rounded);
}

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

// Draws the placed bitmap on a printable area whose top left corner is the
// painter's origin: the one drawing behind a print and its preview.
void DrawPlaced(QPainter& painter, QSize printable, int resolution, const QImage& bitmap, int percent,
                const TPagePlacement& placement) {
  const QRect rect = PlaceOnPage(bitmap.size(), printable, resolution, percent, placement);
  // A printer cannot mark outside its printable area; the preview shows that.
  painter.setClipRect(QRect(QPoint(0, 0), printable));
  StretchDrawDIB(painter, rect, bitmap);
}

// Draws the placed bitmap as the one page of `device`, every step checked.
void DrawPage(QPagedPaintDevice& device, int resolution, const QImage& bitmap, int percent,
              const TPagePlacement& placement) {
  // Refused before a page is begun: nothing half-made reaches the printer.
  const QSize printable(device.width(), device.height());
  PlaceOnPage(bitmap.size(), printable, resolution, percent, placement);
  QPainter painter;
  if (!painter.begin(&device)) throw EPrinter(InvalidPrinterText);
  // With the page not full, the painter's origin is the printable area's top
  // left corner and the device's size is that area's.
  DrawPlaced(painter, printable, resolution, bitmap, percent, placement);
  if (!painter.end()) throw EPrinter(InvalidPrinterText);
}

int MillimetresToPixels(double mm, int resolution) { return static_cast<int>(std::lround(mm * resolution / 25.4)); }

QString Millimetres(QSize pixels, int resolution) {
  return QStringLiteral("%1 × %2 mm")
      .arg(std::lround(pixels.width() * 25.4 / resolution))
      .arg(std::lround(pixels.height() * 25.4 / resolution));
}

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

QSize FitToPage(QSize bitmap, QSize page, int percent) {
  const int bw = bitmap.width(), bh = bitmap.height();
  const int pw = page.width(), ph = page.height();
  if (bw <= 0 || bh <= 0 || pw <= 0 || ph <= 0) return {0, 0};
  int w = 0, h = 0;
  if (static_cast<double>(bw) / bh > static_cast<double>(pw) / ph) {
    w = pw;
    h = tovrell::MulDivRounded(bh, pw, bw);
  } else {
    w = tovrell::MulDivRounded(bw, ph, bh);
    h = ph;
  }
  return {ScaleByPercent(w, percent), ScaleByPercent(h, percent)};
}

QRect PlaceOnPage(QSize bitmap, QSize printable, int resolution, int percent, const TPagePlacement& placement) {
  QRect rect;
  if (placement.Scale == TPrintScale::Fit) {
    rect = QRect(QPoint(0, 0), FitToPage(bitmap, printable, percent));
  } else {
    const QSize actual(tovrell::MulDivRounded(bitmap.width(), resolution, ActualSizePixelsPerInch),
                       tovrell::MulDivRounded(bitmap.height(), resolution, ActualSizePixelsPerInch));
    if (actual.width() > printable.width() || actual.height() > printable.height())
      throw EPrinter(QStringLiteral("The envelope at actual size (%1) does not fit on the printable area of "
                                    "the page (%2): choose larger paper or Fit to page")
                         .arg(Millimetres(actual, resolution), Millimetres(printable, resolution))
                         .toStdString());
    // Halves of a pixel to the left and top, whichever way the rounding goes.
    rect = QRect(QPoint((printable.width() - actual.width()) / 2, (printable.height() - actual.height()) / 2),
                 actual);
  }
  return rect.translated(MillimetresToPixels(placement.OffsetMm.x(), resolution),
                         MillimetresToPixels(placement.OffsetMm.y(), resolution));
}

void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap) {
  canvas.save();
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Pixel data as it is: a PDF-based printer would otherwise store it as JPEG.
  canvas.setRenderHint(QPainter::LosslessImageRendering, true);
  canvas.drawImage(rect, bitmap, bitmap.rect());
  canvas.restore();
}

QByteArray PagePdf(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent,
                   const TPagePlacement& placement) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(resolution);
  if (!writer.setPageLayout(layout)) throw EPrinter(InvalidPrinterText);
  DrawPage(writer, resolution, bitmap, percent, placement);
  return pdf;
}

QImage PageImage(const QPageLayout& layout, int resolution, const QImage& bitmap, int percent,
                 const TPagePlacement& placement) {
  const QRect printable = layout.paintRectPixels(resolution);
  QImage page(layout.fullRectPixels(resolution).size(), QImage::Format_RGB32);
  page.setDotsPerMeterX(static_cast<int>(std::lround(resolution / 0.0254)));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.translate(printable.topLeft());
  DrawPlaced(painter, printable.size(), resolution, bitmap, percent, placement);
  return page;
}

QImage CalibrationImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setPen(QPen(Qt::black, 1));
  painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
  const QPoint centre(size.width() / 2, size.height() / 2);
  painter.drawLine(centre.x(), 0, centre.x(), size.height() - 1);
  painter.drawLine(0, centre.y(), size.width() - 1, centre.y());
  // Ticks from the centre outwards, one inch apart, on both lines.
  constexpr int tick = 8;
  for (int d = ActualSizePixelsPerInch; d < std::max(size.width(), size.height()); d += ActualSizePixelsPerInch)
    for (const int sign : {-1, 1}) {
      painter.drawLine(centre.x() + sign * d, centre.y() - tick, centre.x() + sign * d, centre.y() + tick);
      painter.drawLine(centre.x() - tick, centre.y() + sign * d, centre.x() + tick, centre.y() + sign * d);
    }
  return image;
}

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
  DrawPage(printer, printer.resolution(), bitmap, percent, placement);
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
