#pragma once
// Where the window and the dialogs appear: where they ask to when the screen
// has room for them there, otherwise moved just far enough to be whole on it.

#include <QPoint>
#include <QRect>

class QWidget;

namespace tovrell {

// The top left corner for `frame` within `available`: unchanged when the
// frame fits; moved along each axis just enough to fit, or centred on an
// axis where even the whole of `available` is too small.
QPoint PlaceOnScreen(const QRect& frame, const QRect& available);

// The same on the available geometry (without panels and docks) of the
// screen that holds the frame's centre, or failing that its corner, or the
// primary screen.
QPoint PlaceOnScreen(const QRect& frame);

// The top left corner for `frame` beside `window` (both frames), so that the
// window stays in view: to its right, else to its left, its top level with
// the window's and kept on `available` up and down; where neither side has
// room for the whole frame, against the edge of the side with more room.
QPoint PlaceBeside(const QRect& frame, const QRect& window, const QRect& available);

// Moves a top-level widget by the rule above.
void KeepOnScreen(QWidget& window);

// Places `window` by the rule above each time it shows, once its own
// placement (a dialog centres itself over its parent) is done.
void KeepOnScreenWhenShown(QWidget& window);

// Places `dialog` beside `window` by PlaceBeside each time it shows, on the
// screen that holds the window.
void PlaceBesideWhenShown(QWidget& dialog, QWidget& window);

}  // namespace tovrell
