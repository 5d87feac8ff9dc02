#include "RecoveryKeeper.h"

#include <QStandardPaths>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace tovrell {

namespace fs = std::filesystem;

fs::path RecoveryFolder() {
#ifdef Q_OS_WIN
  const fs::path state = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdWString();
#else
  // The variable's bytes as they are: a path need not be text in the locale's encoding.
  const QByteArray variable = qgetenv("XDG_STATE_HOME");
  const fs::path state = variable.startsWith('/') ? fs::path(variable.toStdString())
                                                  : fs::path(qgetenv("HOME").toStdString()) / ".local/state";
#endif
  return state / "tovrell" / "recovery";
}

namespace {

struct TJob {
  enum class TKind { Write, Remove, Adopt };
  TKind Kind = TKind::Write;
  TBlocks Blocks;
  fs::path Document;
  // Null: the picture of the copy before.
  std::shared_ptr<const TPicture> Picture;
  std::optional<TLeftRecovery> Left;
};

bool SameBlocks(const TBlocks& a, const TBlocks& b) {
  return std::memcmp(a.all().data(), b.all().data(), sizeof(TTextBlock) * BlockCount) == 0;
}

}  // namespace

// Works through the keeper's requests in the order they came. A picture
// being written is abandoned as soon as it is no longer wanted: another
// picture or the copy's removal came, or the keeper ends.
class TRecoveryKeeper::TWriter {
 public:
  explicit TWriter(fs::path root) : copy_(std::move(root)) {}
  TWriter(const TWriter&) = delete;
  TWriter& operator=(const TWriter&) = delete;

  // What is still to do is done, but for a picture, which is abandoned.
  ~TWriter() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
      if (busyWithPicture_) abort_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void post(TJob job) {
    {
      const std::lock_guard lock(mutex_);
      if (busyWithPicture_ && (job.Kind != TJob::TKind::Write || job.Picture)) abort_ = true;
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      TJob job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        abort_ = stopping_;
        busyWithPicture_ = job.Kind == TJob::TKind::Write && (job.Picture || unwritten_);
      }
      carryOut(job);
      const std::lock_guard lock(mutex_);
      busyWithPicture_ = false;
    }
  }

  void carryOut(TJob& job) {
    try {
      switch (job.Kind) {
        case TJob::TKind::Write:
          // A picture that did not get written goes with the next copy, so
          // blocks are never paired with the picture before it.
          if (job.Picture) unwritten_ = std::move(job.Picture);
          copy_.write(job.Blocks, job.Document, unwritten_.get(), abort_);
          unwritten_.reset();
          break;
        case TJob::TKind::Remove:
          unwritten_.reset();
          copy_.remove();
          break;
        case TJob::TKind::Adopt:
          unwritten_.reset();
          copy_.adopt(std::move(*job.Left));
          break;
      }
      warned_ = false;
    } catch (const ERecoveryAborted&) {
    } catch (const std::exception& error) {
      // The copy is a safety net: the window goes on without it, and the
      // next change tries again. One warning until a copy succeeds again.
      if (!std::exchange(warned_, true))
        qWarning("Tovrell: the recovery copy could not be kept: %s", error.what());
    }
  }

  TRecoveryCopy copy_;  // used on the thread only
  std::shared_ptr<const TPicture> unwritten_;
  bool warned_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<TJob> jobs_;
  bool stopping_ = false;
  bool busyWithPicture_ = false;
  std::atomic<bool> abort_{false};
  std::thread thread_{[this] { run(); }};  // last: everything it uses is there before it starts
};

TRecoveryKeeper::TRecoveryKeeper(const TDocument& document, const TEditHistory& history,
                                 const fs::path& documentPath, fs::path root)
    : document_(document), history_(history), documentPath_(documentPath), root_(std::move(root)) {
  idle_.setInterval(IdleDelay);
  longest_.setInterval(LongestDelay);
  for (QTimer* timer : {&idle_, &longest_}) {
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this] { writeDue(); });
  }
}

TRecoveryKeeper::~TRecoveryKeeper() {
  if (!history_.Modified()) removeCopy();
}

const fs::path& TRecoveryKeeper::fullDocumentPath() {
  // Made whole while the folder a name on the command line was relative to
  // is still the current one; the next start may run anywhere.
  if (documentPath_ != namedPath_) {
    namedPath_ = documentPath_;
    std::error_code error;
    fullPath_ = namedPath_.empty() ? namedPath_ : fs::absolute(namedPath_, error);
    if (error) fullPath_ = namedPath_;
  }
  return fullPath_;
}

void TRecoveryKeeper::changed(bool picture) {
  fullDocumentPath();
  if (picture) pictureDue_ = true;
  if (!history_.Modified()) return removeCopy();
  idle_.start();
  if (!longest_.isActive()) longest_.start();
}

void TRecoveryKeeper::discard() { removeCopy(); }

void TRecoveryKeeper::adopt(TLeftRecovery left) {
  idle_.stop();
  longest_.stop();
  writtenBlocks_ = document_.Blocks;
  writtenPath_ = documentPath_;
  pictureDue_ = false;
  mayHoldCopy_ = true;
  TJob job;
  job.Kind = TJob::TKind::Adopt;
  job.Left.emplace(std::move(left));
  writer().post(std::move(job));
}

void TRecoveryKeeper::writeDue() {
  idle_.stop();
  longest_.stop();
  if (!history_.Modified()) return;
  if (!pictureDue_ && writtenBlocks_ && SameBlocks(*writtenBlocks_, document_.Blocks) &&
      writtenPath_ == documentPath_)
    return;
  TJob job;
  job.Blocks = document_.Blocks;
  job.Document = fullDocumentPath();
  if (pictureDue_) {
    // The writer needs a picture of its own: the document's may be replaced
    // or undone while it is written.
    try {
      job.Picture = std::make_shared<const TPicture>(document_.Picture);
    } catch (const std::bad_alloc&) {
      return;  // no copy until there is memory for one; the next change tries again
    }
  }
  pictureDue_ = false;
  writtenBlocks_ = job.Blocks;
  writtenPath_ = documentPath_;
  mayHoldCopy_ = true;
  writer().post(std::move(job));
}

void TRecoveryKeeper::removeCopy() {
  idle_.stop();
  longest_.stop();
  writtenBlocks_.reset();
  pictureDue_ = true;
  if (!mayHoldCopy_) return;
  mayHoldCopy_ = false;
  TJob job;
  job.Kind = TJob::TKind::Remove;
  writer().post(std::move(job));
}

TRecoveryKeeper::TWriter& TRecoveryKeeper::writer() {
  // Made with the first copy: a window that never has unsaved work starts no thread.
  if (!writer_) writer_ = std::make_unique<TWriter>(root_);
  return *writer_;
}

}  // namespace tovrell
