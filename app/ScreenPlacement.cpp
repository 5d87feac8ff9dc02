#include "ScreenPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tovrell {

namespace {

int PlaceOnAxis(int start, int length, int availableStart, int availableLength) {
  if (length > availableLength) return availableStart + (availableLength - length) / 2;
  const int last = availableStart + availableLength - length;
  return std::clamp(start, availableStart, last);
}

// Lets the window place itself first (a dialog does so in its show event,
// which comes before it reaches the screen), then corrects the place.
class TShowPlacement final : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || event->type() != QEvent::Show || event->spontaneous()) return false;
    // QObject::event is public, the widget's override behind it is not.
    static_cast<QObject*>(window)->event(event);
    // A correction is not a place the user chose: the next showing may centre again.
    const bool moved = window->testAttribute(Qt::WA_Moved);
    KeepOnScreen(*window);
    window->setAttribute(Qt::WA_Moved, moved);
    return true;
  }
};

}  // namespace

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
  return {PlaceOnAxis(frame.x(), frame.width(), available.x(), available.width()),
          PlaceOnAxis(frame.y(), frame.height(), available.y(), available.height())};
}

QPoint PlaceOnScreen(const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return frame.topLeft();
  return PlaceOnScreen(frame, screen->availableGeometry());
}

void KeepOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  if (const QPoint place = PlaceOnScreen(frame); place != frame.topLeft()) window.move(place);
}

void KeepOnScreenWhenShown(QWidget& window) {
  static const QString name = QStringLiteral("ScreenPlacement");
  if (window.findChild<TShowPlacement*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* placement = new TShowPlacement(&window);
  placement->setObjectName(name);
  window.installEventFilter(placement);
}

}  // namespace tovrell
