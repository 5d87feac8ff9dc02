#include "ScreenPlacement.h"

#include <QEvent>
#include <QPointer>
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

// The gap left between a window and a dialog placed beside it.
constexpr int BesideGap = 8;

QRect AvailableAround(const QRect& frame) {
  QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen) screen = QGuiApplication::screenAt(frame.topLeft());
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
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
    if (beside) {
      const QRect frame = window->frameGeometry();
      const QRect available = AvailableAround(beside->frameGeometry());
      if (!available.isEmpty()) window->move(PlaceBeside(frame, beside->frameGeometry(), available));
    } else {
      KeepOnScreen(*window);
    }
    window->setAttribute(Qt::WA_Moved, moved);
    return true;
  }

  QPointer<QWidget> beside;
};

}  // namespace

QPoint PlaceOnScreen(const QRect& frame, const QRect& available) {
  return {PlaceOnAxis(frame.x(), frame.width(), available.x(), available.width()),
          PlaceOnAxis(frame.y(), frame.height(), available.y(), available.height())};
}

QPoint PlaceOnScreen(const QRect& frame) {
  const QRect available = AvailableAround(frame);
  return available.isEmpty() ? frame.topLeft() : PlaceOnScreen(frame, available);
}

QPoint PlaceBeside(const QRect& frame, const QRect& window, const QRect& available) {
  const int y = PlaceOnAxis(window.top(), frame.height(), available.y(), available.height());
  const int availableEnd = available.x() + available.width();
  const int right = window.right() + 1 + BesideGap;
  const int left = window.left() - BesideGap - frame.width();
  if (right + frame.width() <= availableEnd) return {right, y};
  if (left >= available.x()) return {left, y};
  // Neither side has room for all of it: the side with more, against the
  // screen's edge, so it covers as little of the window as it can.
  const bool rightHasMore = availableEnd - right >= window.left() - BesideGap - available.x();
  const int x = rightHasMore ? availableEnd - frame.width() : available.x();
  return PlaceOnScreen(QRect(QPoint(x, y), frame.size()), available);
}

void KeepOnScreen(QWidget& window) {
  const QRect frame = window.frameGeometry();
  if (const QPoint place = PlaceOnScreen(frame); place != frame.topLeft()) window.move(place);
}

namespace {

TShowPlacement& PlacementOf(QWidget& window) {
  static const QString name = QStringLiteral("ScreenPlacement");
  if (auto* placement = window.findChild<TShowPlacement*>(name, Qt::FindDirectChildrenOnly))
    return *placement;
  auto* placement = new TShowPlacement(&window);
  placement->setObjectName(name);
  window.installEventFilter(placement);
  return *placement;
}

}  // namespace

void KeepOnScreenWhenShown(QWidget& window) { PlacementOf(window); }

void PlaceBesideWhenShown(QWidget& dialog, QWidget& window) { PlacementOf(dialog).beside = &window; }

}  // namespace tovrell
