/*
 * Keeps a process-wide count of background jobs and runs a picture decode as one of them while the
 * caller stays in Qt event loops. The decode thread and the caller share one TDecode, guarded by
 * its mutex. A 10 ms timer polls its flag, first in a bare loop for up to 200 ms, then under a
 * progress dialog. Giving up only drops the caller's share.
 */
#include "BackgroundWork.h"

#include "Document.h"
#include "ModalDialog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tovrell {

namespace {

// `running` is read and changed only under `mutex`; `idle` is signalled when it falls to zero.
struct TCount {
  std::mutex mutex;
  std::condition_variable idle;
  int running = 0;
};

TCount& Count() {
  // Never destroyed: threads still running at exit may yet touch it.
  static TCount* count = new TCount;
  return *count;
}

// What a decode hands back to the window, shared with its thread.
struct TDecode {
  std::mutex mutex;
  bool done = false;
  std::optional<TPicture> picture;
  std::exception_ptr error;
};

}  // namespace

TBackgroundWork::TBackgroundWork() {
  std::lock_guard lock(Count().mutex);
  ++Count().running;
}

TBackgroundWork::~TBackgroundWork() {
  std::lock_guard lock(Count().mutex);
  if (--Count().running == 0) Count().idle.notify_all();
}

bool TBackgroundWork::running() {
  std::lock_guard lock(Count().mutex);
  return Count().running > 0;
}

bool TBackgroundWork::waitUntilIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(Count().mutex);
  // The predicate is tested before waiting and after each wake, so an idle count returns at once
  // and a timeout gives false unless the count has reached zero.
  return Count().idle.wait_for(lock, limit, [] { return Count().running == 0; });
}

std::optional<TPicture> WaitForPicture(QWidget* parent, std::function<TPicture()> decode) {
  auto shared = std::make_shared<TDecode>();
  std::thread([shared, decode = std::move(decode)] {
    // Declared first so it is destroyed last: the count falls only after the result is stored and
    // the lock released.
    const TBackgroundWork counted;
    std::optional<TPicture> picture;
    std::exception_ptr error;
    // An exception leaving a thread's function would end the program, so it is kept and rethrown
    // in the caller.
    try {
      picture = decode();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(shared->mutex);
    shared->picture = std::move(picture);
    shared->error = error;
    shared->done = true;
  }).detach();

  const auto isDone = [&] {
    std::lock_guard lock(shared->mutex);
    return shared->done;
  };
  // The window goes (the user closed it, the application ends): nobody waits.
  const QPointer<QWidget> window(parent ? parent->window() : nullptr);
  const bool shown = window && window->isVisible();
  // A window hidden from the start is not taken for a closed one, and without a parent nothing
  // counts as gone.
  const auto windowGone = [&] { return parent && (!window || (shown && !window->isVisible())); };
  QTimer check;
  check.setInterval(10);

  // A moment first, painting but taking no input; most pictures end in it.
  if (!isDone()) {
    QEventLoop loop;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
      if (isDone() || windowGone()) loop.quit();
    });
    QTimer::singleShot(PictureProgressDelay, &loop, &QEventLoop::quit);
    check.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!isDone() && !windowGone()) {
    QProgressDialog progress(parent);
    progress.setObjectName(QStringLiteral("PictureProgress"));
    progress.setWindowTitle(QStringLiteral("Tovrell"));
    //: English: Loading the picture…
    progress.setLabelText(QCoreApplication::translate("tovrell::TForm1", "Загрузка рисунка…"));
    // An empty range shows a busy bar, as `decode` reports no progress.
    progress.setRange(0, 0);
    //: English: Cancel
    auto* cancel = new QPushButton(QCoreApplication::translate("tovrell::TForm1", "Отмена"), &progress);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    progress.setCancelButton(cancel);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    QObject::connect(&check, &QTimer::timeout, &progress, [&] {
      if (isDone()) progress.accept();
      if (windowGone()) progress.reject();
    });
    check.start();
    // Cancelled, or ended with the application, which closes every loop.
    if (ExecModal(progress) != QDialog::Accepted) return std::nullopt;
  }
  // Even a finished decode is dropped once the window has gone.
  if (!isDone() || windowGone()) return std::nullopt;
  std::lock_guard lock(shared->mutex);
  if (shared->error) std::rethrow_exception(shared->error);
  return std::move(shared->picture);
}

}  // namespace tovrell
