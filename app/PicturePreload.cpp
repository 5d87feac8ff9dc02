#include "PicturePreload.h"

#include "PictureFile.h"

#include <QFileInfo>

namespace tovrell {

TPicturePreload::TPicturePreload(QObject* parent) : QObject(parent) {
  // Two decodes side by side would only slow the one that matters.
  pool_.setMaxThreadCount(1);
}

TPicturePreload::~TPicturePreload() {
  {
    std::lock_guard lock(mutex_);
    wanted_.clear();
  }
  pool_.clear();
  pool_.waitForDone();
}

TPicturePreload::TStamp TPicturePreload::stampOf(const QString& path) {
  const QFileInfo info(path);
  return {info.absoluteFilePath(), info.size(), info.lastModified()};
}

void TPicturePreload::highlight(const QString& path, QSize previewBox) {
  TStamp stamp = stampOf(path);
  {
    std::lock_guard lock(mutex_);
    wanted_ = stamp.path;
  }
  pool_.clear();
  pool_.start([this, stamp = std::move(stamp), previewBox] { work(stamp, previewBox); });
}

void TPicturePreload::work(const TStamp& stamp, QSize previewBox) {
  bool decodeWhole = false;
  {
    std::lock_guard lock(mutex_);
    if (wanted_ != stamp.path) return;
    if (heldStamp_ != stamp) {
      // The picture kept before goes first: two whole pictures never coexist.
      held_.reset();
      heldStamp_.reset();
      decoding_ = stamp;
      decodeWhole = true;
    }
  }
  std::optional<TPicture> picture;
  const QImage preview = PreviewPictureFile(stamp.path, previewBox, decodeWhole ? &picture : nullptr);
  QMetaObject::invokeMethod(
      this, [this, path = stamp.path, preview] { emit previewReady(path, preview); }, Qt::QueuedConnection);
  if (!decodeWhole) return;
  // Where the preview was not made from the whole picture, it is decoded now,
  // unless the highlight has moved on.
  bool stillWanted = true;
  {
    std::lock_guard lock(mutex_);
    stillWanted = wanted_ == stamp.path;
  }
  if (!picture && stillWanted) {
    try {
      picture = LoadPictureFile(stamp.path);
    } catch (const std::exception&) {
      // Confirming it loads it again, and shows that error then.
    }
  }
  std::lock_guard lock(mutex_);
  decoding_.reset();
  if (picture) {
    held_ = std::move(picture);
    heldStamp_ = stamp;
  }
  decoded_.notify_all();
}

std::optional<TPicture> TPicturePreload::take(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  std::unique_lock lock(mutex_);
  // Decoding it afresh could only take longer than waiting for the decode under way.
  decoded_.wait(lock, [&] { return !decoding_ || decoding_->path != absolute; });
  if (!heldStamp_ || *heldStamp_ != stampOf(absolute)) return std::nullopt;
  heldStamp_.reset();
  return std::exchange(held_, std::nullopt);
}

}  // namespace tovrell
