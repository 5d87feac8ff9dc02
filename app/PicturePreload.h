#pragma once
// The picture dialog decodes what is highlighted on a thread of its own, so
// the window never waits on a large picture: first a preview scaled down to
// the dialog, then the whole picture, kept in case that same file is
// confirmed. Only the latest highlight is worked on; only one whole picture
// is kept.

#include "Document.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace tovrell {

class TPicturePreload : public QObject {
  Q_OBJECT

 public:
  explicit TPicturePreload(QObject* parent = nullptr);
  ~TPicturePreload() override;

  // Starts on `path`; whatever was asked for before and has not begun is dropped.
  void highlight(const QString& path, QSize previewBox);

  // The whole picture decoded for `path`, if that file has not changed since
  // (same size, same modification time); waits for one being decoded. Hands
  // it over: a second call finds nothing.
  std::optional<TPicture> take(const QString& path);

 signals:
  // The preview of `path`, null for a file that cannot be shown; delivered on
  // the window's thread.
  void previewReady(const QString& path, const QImage& preview);

 private:
  // A file as it stood when it was read.
  struct TStamp {
    QString path;
    qint64 size = -1;
    QDateTime modified;
    bool operator==(const TStamp&) const = default;
  };
  static TStamp stampOf(const QString& path);
  void work(const TStamp& stamp, QSize previewBox);

  QThreadPool pool_;
  std::mutex mutex_;
  std::condition_variable decoded_;
  QString wanted_;
  std::optional<TStamp> decoding_;
  std::optional<TStamp> heldStamp_;
  std::optional<TPicture> held_;
};

}  // namespace tovrell
