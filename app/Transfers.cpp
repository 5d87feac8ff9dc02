// The window's ways in and out besides its buttons: files dropped on it, a
// picture pasted from the clipboard, and the envelope copied to it.

#include "Unit2.h"

#include "Envelope.h"
#include "FileDialogs.h"
#include "PageJob.h"
#include "PictureFile.h"
#include "PrintEnvelope.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>

#include <optional>
#include <stdexcept>

namespace tovrell {

namespace {

// The one local file a drag carries, not a folder, which the window has no
// use for.
std::optional<QString> DraggedFileNotFolder(const QMimeData* data) {
  const QString path = DraggedFile(data);
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  return path;
}

// The mail merge's data files, as its dialog lists them.
bool IsMergeData(const QString& suffix) {
  for (const char* data : {"csv", "tsv", "txt", "vcf", "ods", "xlsx", "xls"})
    if (suffix.compare(QLatin1String(data), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// The editors take dropped text for their own; a file dropped on them is
// the window's, as it is anywhere else on it.
class TFileDropFilter final : public QObject {
 public:
  TFileDropFilter(QObject* parent, std::function<bool(QDropEvent*)> accept,
                  std::function<void(QDropEvent*)> drop)
      : QObject(parent), accept_(std::move(accept)), drop_(std::move(drop)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: return accept_(static_cast<QDropEvent*>(event));
      case QEvent::Drop:
        if (!accept_(static_cast<QDropEvent*>(event))) return false;
        drop_(static_cast<QDropEvent*>(event));
        return true;
      default: return QObject::eventFilter(watched, event);
    }
  }

 private:
  std::function<bool(QDropEvent*)> accept_;
  std::function<void(QDropEvent*)> drop_;
};

// Keeps a finished PDF in memory for the clipboard.
class TMemoryDestination final : public TPageDestination {
 public:
  explicit TMemoryDestination(QByteArray& pdf) : pdf_(pdf) {}
  void take(const TPieces& pdf) override {
    pdf_.clear();
    pdf([this](std::span<const std::uint8_t> piece) {
      pdf_.append(reinterpret_cast<const char*>(piece.data()), static_cast<qsizetype>(piece.size()));
    });
  }

 private:
  QByteArray& pdf_;
};

}  // namespace

void TForm1::CreateTransfers() {
  setAcceptDrops(true);
  auto* filter = new TFileDropFilter(
      this, [this](QDropEvent* event) { return AcceptFileDrag(event); },
      [this](QDropEvent* event) { dropEvent(event); });
  for (int k = 1; k < BlockCount; ++k) FindEditor(k)->installEventFilter(filter);
  bsSkinMemo1->viewport()->installEventFilter(filter);

  // The preview takes the focus when clicked, so Ctrl+V there pastes a
  // picture while Ctrl+V in an editor still pastes text.
  PaintBox1->setFocusPolicy(Qt::ClickFocus);
  auto* paste =
      new QShortcut(QKeySequence::Paste, bsSkinScrollBox1, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
  connect(paste, &QShortcut::activated, this, [this] { Guarded([this] { PastePicture(); }); });
}

bool TForm1::AcceptFileDrag(QDropEvent* event) {
  if (!DraggedFileNotFolder(event->mimeData())) return false;
  event->acceptProposedAction();
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) { AcceptFileDrag(event); }

void TForm1::dragMoveEvent(QDragMoveEvent* event) { AcceptFileDrag(event); }

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<QString> path = DraggedFileNotFolder(event->mimeData());
  if (!path) return;
  event->acceptProposedAction();
  // The program the file came from waits until the drop is over: the
  // questions and dialogs the file may bring come after it.
  QTimer::singleShot(0, this, [this, path = *path] { Guarded([this, &path] { OpenDropped(path); }); });
}

void TForm1::OpenDropped(const QString& path) {
  const QString suffix = QFileInfo(path).suffix();
  if (WithDocumentExtension(path) == path) {
    if (!MayCloseDocument()) return;
    OpenSave(path);
    RepaintPreview();
  } else if (IsMergeData(suffix)) {
    ShowMailMerge(path);
  } else {
    // The loader judges a picture by its content, whatever its name, and
    // refuses what is none with its own words.
    if (!ChangePicture([path] { return LoadPictureFile(path); })) return;
    Document.PictureLoaded = true;
    RepaintPreview();
  }
}

void TForm1::PastePicture() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  const QImage image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
  //: English: There is no picture on the clipboard
  if (image.isNull()) throw std::runtime_error(tr("В буфере обмена нет рисунка").toStdString());
  if (!ChangePicture([image] { return PictureFromImage(image); })) return;
  Document.PictureLoaded = true;
  RepaintPreview();
}

void TForm1::CopyEnvelope() {
  auto data = std::make_unique<QMimeData>();
  data->setImageData(RenderEnvelope(Document, PrintSurfaceSize, Texts()));
  // The same page the PDF export makes, so a paste shows what an export would.
  QByteArray pdf;
  TPageJob job(std::make_unique<TMemoryDestination>(pdf), ExportPageOf(this, DocumentTitle(DocumentPath)));
  job.addEnvelope(Document, Texts(), ShownPicture(Document), TPrintQuality::Sharp);
  job.finish();
  data->setData(QStringLiteral("application/pdf"), pdf);
  QGuiApplication::clipboard()->setMimeData(data.release());
}

}  // namespace tovrell
