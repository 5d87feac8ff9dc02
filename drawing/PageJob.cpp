#include "PageJob.h"

#include "Envelope.h"
#include "Errors.h"
#include "OsFile.h"
#include "OsPath.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tovrell {

namespace {

// The writer allocates and frees each page's buffers, some larger than the
// C library's first bound for mapping memory of its own; until it has raised
// that bound, each page maps, unmaps and trims memory, which costs more than
// drawing the page. Setting the bounds at once ends that from the first page.
void KeepHeapForNextPage() {
#if defined(__GLIBC__)
  static const bool kept =
      mallopt(M_MMAP_THRESHOLD, 32 << 20) != 0 && mallopt(M_TRIM_THRESHOLD, 64 << 20) != 0;
  (void)kept;
#endif
}

// The PDF while it is made: in memory up to a bound, then in a temporary
// file that the system removes with it. The writer ignores failed writes, so
// the first failure is kept and reported when the job finishes.
class TSpool final : public QIODevice {
 public:
  TSpool(std::filesystem::path folder, std::size_t heldInMemory)
      : folder_(std::move(folder)), heldInMemory_(heldInMemory) {
    open(QIODevice::WriteOnly);
  }

  // Throws ECannotWrite for the first write that failed.
  void check() {
    if (!failure_) flushBuffer();
    if (failure_) std::rethrow_exception(failure_);
  }

  // The whole PDF, read again from its start at each call.
  TPieces pieces() {
    check();
    return [this](const std::function<void(std::span<const std::uint8_t>)>& piece) {
      if (!file_) {
        piece(std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size()));
        return;
      }
      try {
        file_->rewind();
        std::vector<std::uint8_t> chunk(ChunkSize);
        while (const std::size_t got = file_->read(chunk.data(), chunk.size()))
          piece(std::span(chunk.data(), got));
      } catch (const EInOutError& e) {
        throw ECannotWrite(TemporaryName(), e.what());
      }
    };
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    if (failure_) return -1;
    buffer_.insert(buffer_.end(), data, data + size);
    if (buffer_.size() >= (file_ ? ChunkSize : heldInMemory_)) flushBuffer();
    return failure_ ? -1 : size;
  }

 private:
  static constexpr std::size_t ChunkSize = std::size_t{1} << 20;

  std::string TemporaryName() const { return "a temporary file in " + folder_.string(); }

  // What is held goes to the temporary file, made the first time.
  void flushBuffer() {
    if (buffer_.empty() || (!file_ && buffer_.size() < heldInMemory_)) return;
    try {
      if (!file_) file_.emplace(TOsFile::CreateTemporary(folder_));
      file_->write(buffer_.data(), buffer_.size());
      buffer_.clear();
    } catch (const EInOutError& e) {
      failure_ = std::make_exception_ptr(ECannotWrite(TemporaryName(), e.what()));
    }
  }

  std::filesystem::path folder_;
  std::size_t heldInMemory_;
  std::vector<char> buffer_;
  std::optional<TOsFile> file_;
  std::exception_ptr failure_;
};

std::filesystem::path SystemTemporaryFolder() { return ToPath(QDir::tempPath()); }

}  // namespace

TFileDestination::TFileDestination(std::filesystem::path path, std::string name)
    : path_(std::move(path)), name_(std::move(name)) {}

void TFileDestination::take(const TPieces& pdf) {
  try {
    WriteFileAtomically(path_, pdf);
  } catch (const EInOutError& e) {
    throw ECannotWrite(name_, e.what());
  }
}

struct TPageJob::TState {
  TPageSetup setup;
  std::unique_ptr<TPageDestination> destination;
  std::unique_ptr<TSpool> spool;
  std::unique_ptr<QPdfWriter> writer;
  QPagedPaintDevice* device = nullptr;
  // The sheet of a preview, and where its printable area lies on it.
  std::optional<QImage> sheet;
  QRect sheetPrintable;
  QPainter painter;
  TFont surfaceFont;
  bool empty = true;

  QSize printable() const { return sheet ? sheetPrintable.size() : QSize(device->width(), device->height()); }
};

TPageJob::TPageJob(std::unique_ptr<TPageDestination> destination, const TPageSetup& setup,
                   std::filesystem::path spoolFolder, std::size_t heldInMemory)
    : state_(std::make_unique<TState>()) {
  KeepHeapForNextPage();
  state_->setup = setup;
  state_->destination = std::move(destination);
  state_->spool = std::make_unique<TSpool>(
      spoolFolder.empty() ? SystemTemporaryFolder() : std::move(spoolFolder), heldInMemory);
  state_->writer = std::make_unique<QPdfWriter>(state_->spool.get());
  state_->writer->setResolution(setup.Resolution);
  if (!state_->writer->setPageLayout(setup.Layout)) throw EPrinter(InvalidPrinterText);
  state_->writer->setCreator(QStringLiteral("Tovrell"));
  state_->writer->setTitle(setup.Title.isEmpty() ? QStringLiteral("Tovrell") : setup.Title);
  state_->device = state_->writer.get();
}

TPageJob::TPageJob(QPagedPaintDevice& device, const TPageSetup& setup) : state_(std::make_unique<TState>()) {
  state_->setup = setup;
  state_->device = &device;
}

TPageJob::TPageJob(TSheet, const TPageSetup& setup) : state_(std::make_unique<TState>()) {
  state_->setup = setup;
  const int resolution = setup.Resolution;
  QImage sheet(setup.Layout.fullRectPixels(resolution).size(), QImage::Format_RGB32);
  if (sheet.isNull()) throw std::bad_alloc();
  sheet.setDotsPerMeterX(static_cast<int>(std::lround(resolution / 0.0254)));
  sheet.setDotsPerMeterY(sheet.dotsPerMeterX());
  sheet.fill(Qt::white);
  state_->sheet = std::move(sheet);
  state_->sheetPrintable = setup.Layout.paintRectPixels(resolution);
}

TPageJob::~TPageJob() {
  if (state_->painter.isActive()) state_->painter.end();
}

void TPageJob::beginPage(QSize placed) {
  TState& s = *state_;
  // Refused before a page is begun: nothing half-made reaches the output.
  PlaceOnPage(placed, s.printable(), s.setup.Resolution, 100, s.setup.Placement);
  if (s.sheet) {
    if (!s.empty) s.painter.end();
    s.sheet->fill(Qt::white);
    if (!s.painter.begin(&*s.sheet)) throw EPrinter(InvalidPrinterText);
    // The printable area's top left corner is the page's origin, as on a
    // printer whose page is not full.
    s.painter.translate(s.sheetPrintable.topLeft());
  } else if (s.empty) {
    if (!s.painter.begin(s.device)) throw EPrinter(InvalidPrinterText);
  } else if (!s.device->newPage()) {
    throw EPrinter(InvalidPrinterText);
  }
  s.empty = false;
  // Pixel data as it is: a PDF would otherwise store pictures as JPEG.
  s.painter.setRenderHint(QPainter::LosslessImageRendering, true);
  s.painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void TPageJob::addEnvelope(const TDocument& doc, const TEnvelopeTexts& texts, const QImage& picture,
                           TPrintQuality quality) {
  if (quality == TPrintQuality::ExactPixels) {
    addImage(RenderEnvelope(doc, PrintSurfaceSize, texts, picture), 100);
    return;
  }
  TState& s = *state_;
  beginPage(PrintSurfaceSize);
  const QSize printable = s.printable();
  const QRect rect = PlaceOnPage(PrintSurfaceSize, printable, s.setup.Resolution, 100, s.setup.Placement);
  s.painter.save();
  // A printer cannot mark outside its printable area, and the envelope
  // shows what its print image would hold.
  s.painter.setClipRect(QRect(QPoint(0, 0), printable));
  s.painter.translate(rect.topLeft());
  s.painter.scale(static_cast<qreal>(rect.width()) / PrintSurfaceSize.width(),
                  static_cast<qreal>(rect.height()) / PrintSurfaceSize.height());
  s.painter.setClipRect(QRect(QPoint(0, 0), PrintSurfaceSize), Qt::IntersectClip);
  DrawEnvelope(s.painter, PrintSurfaceSize.width(), texts, doc, s.surfaceFont, picture,
               TOutlineStyle::Lines);
  s.painter.restore();
}

void TPageJob::addImage(const QImage& bitmap, int percent) {
  TState& s = *state_;
  beginPage(bitmap.size());
  s.painter.save();
  DrawPlaced(s.painter, s.printable(), s.setup.Resolution, bitmap, percent, s.setup.Placement);
  s.painter.restore();
}

void TPageJob::finish() {
  TState& s = *state_;
  if (s.sheet) {
    if (s.painter.isActive()) s.painter.end();
    return;
  }
  // A job without pages still makes one, blank, as an empty print does.
  if (s.empty && !s.painter.begin(s.device)) throw EPrinter(InvalidPrinterText);
  s.empty = false;
  if (!s.painter.end()) throw EPrinter(InvalidPrinterText);
  if (!s.spool) return;
  s.destination->take(s.spool->pieces());
}

const QImage& TPageJob::sheet() const { return *state_->sheet; }

QString DocumentTitle(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.stem().native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.stem().native()));
#endif
}

void WriteEnvelopePdf(const TDocument& doc, const TEnvelopeTexts& texts, const TPageSetup& setup,
                      TPrintQuality quality, const std::filesystem::path& path, const std::string& name) {
  TPageJob job(std::make_unique<TFileDestination>(path, name), setup);
  job.addEnvelope(doc, texts, ShownPicture(doc), quality);
  job.finish();
}

}  // namespace tovrell
