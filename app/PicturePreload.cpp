#include "PicturePreload.h"

#include "BackgroundWork.h"
#include "PictureFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tovrell {

namespace {

// A file as it stood when it was read.
struct TStamp {
  QString path;
  qint64 size = -1;
  QDateTime modified;
  bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const QString& path) {
  const QFileInfo info(path);
  return {info.absoluteFilePath(), info.size(), info.lastModified()};
}

}  // namespace

// Shared by the window's thread and the decoding thread, which may outlive
// the preload: the thread reaches the preload only through `owner`, on the
// window's thread, and the preload clears it when it goes.
struct TPicturePreload::TState {
  std::mutex mutex;
  std::condition_variable changed;
  TPicturePreload* owner = nullptr;  // read and written on the window's thread only
  bool closed = false;
  bool working = false;  // the thread runs
  std::optional<std::pair<TStamp, QSize>> pending;
  QString wanted;
  std::optional<TStamp> decoding;
  std::optional<TStamp> heldStamp;
  std::optional<TPicture> held;

  // One highlight, on the decoding thread.
  void work(const std::shared_ptr<TState>& self, const TStamp& stamp, QSize previewBox);
  std::optional<TPicture> take(const QString& path);
};

void TPicturePreload::TState::work(const std::shared_ptr<TState>& self, const TStamp& stamp,
                                   QSize previewBox) {
  bool decodeWhole = false;
  {
    std::lock_guard lock(mutex);
    if (wanted != stamp.path || closed) return;
    if (heldStamp != stamp) {
      // The picture kept before goes first: two whole pictures never coexist.
      held.reset();
      heldStamp.reset();
      decoding = stamp;
      decodeWhole = true;
    }
  }
  std::optional<TPicture> picture;
  const QImage preview = PreviewPictureFile(stamp.path, previewBox, decodeWhole ? &picture : nullptr);
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app,
        [weak = std::weak_ptr<TState>(self), path = stamp.path, preview] {
          if (const auto state = weak.lock(); state && state->owner)
            emit state->owner->previewReady(path, preview);
        },
        Qt::QueuedConnection);
  if (!decodeWhole) return;
  // Where the preview was not made from the whole picture, it is decoded now,
  // unless the highlight has moved on.
  bool stillWanted = true;
  {
    std::lock_guard lock(mutex);
    stillWanted = wanted == stamp.path && !closed;
  }
  if (!picture && stillWanted) {
    try {
      picture = LoadPictureFile(stamp.path);
    } catch (const std::exception&) {
      // Confirming it loads it again, and shows that error then.
    }
  }
  std::lock_guard lock(mutex);
  decoding.reset();
  if (picture && !closed) {
    held = std::move(picture);
    heldStamp = stamp;
  }
  changed.notify_all();
}

std::optional<TPicture> TPicturePreload::TState::take(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  std::unique_lock lock(mutex);
  // Decoding it afresh could only take longer than waiting for the decode under way.
  changed.wait(lock, [&] { return !decoding || decoding->path != absolute; });
  if (!heldStamp || *heldStamp != StampOf(absolute)) return std::nullopt;
  heldStamp.reset();
  return std::exchange(held, std::nullopt);
}

TPicturePreload::TPicturePreload(QObject* parent) : QObject(parent), state_(std::make_shared<TState>()) {
  state_->owner = this;
}

TPicturePreload::~TPicturePreload() {
  state_->owner = nullptr;
  std::lock_guard lock(state_->mutex);
  state_->closed = true;
  state_->pending.reset();
  state_->held.reset();
  state_->changed.notify_all();
}

void TPicturePreload::highlight(const QString& path, QSize previewBox) {
  TStamp stamp = StampOf(path);
  std::lock_guard lock(state_->mutex);
  state_->wanted = stamp.path;
  state_->pending.emplace(std::move(stamp), previewBox);
  state_->changed.notify_all();
  if (state_->working) return;
  state_->working = true;
  // One thread, working through the latest highlight until none is left;
  // two decodes side by side would only slow the one that matters.
  std::thread([state = state_] {
    const TBackgroundWork counted;
    for (;;) {
      std::pair<TStamp, QSize> next;
      {
        std::lock_guard lock(state->mutex);
        if (!state->pending || state->closed) {
          state->working = false;
          return;
        }
        next = std::move(*state->pending);
        state->pending.reset();
      }
      state->work(state, next.first, next.second);
    }
  }).detach();
}

std::optional<TPicture> TPicturePreload::take(const QString& path) { return state_->take(path); }

std::function<std::optional<TPicture>()> TPicturePreload::taker(const QString& path) const {
  return [state = state_, path] { return state->take(path); };
}

}  // namespace tovrell
