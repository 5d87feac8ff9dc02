#pragma once
// The picture dialog decodes what is highlighted on a thread of its own, so
// the window never waits on a large picture: first a preview scaled down to
// the dialog, then the whole picture, kept in case that same file is
// confirmed. Only the latest highlight is worked on; only one whole picture
// is kept. Nothing waits for that thread: a decode under way when the
// dialog's owner goes finishes on its own and its result is dropped.

#include "Document.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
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
  // The same as a function that may run on any thread, also after this
  // object is gone.
  std::function<std::optional<TPicture>()> taker(const QString& path) const;

 signals:
  // The preview of `path`, null for a file that cannot be shown; delivered on
  // the window's thread.
  void previewReady(const QString& path, const QImage& preview);

 private:
  struct TState;
  std::shared_ptr<TState> state_;
};

}  // namespace tovrell
