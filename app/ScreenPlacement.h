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

// Moves a top-level widget by the rule above.
void KeepOnScreen(QWidget& window);

// Places `window` by the rule above each time it shows, once its own
// placement (a dialog centres itself over its parent) is done.
void KeepOnScreenWhenShown(QWidget& window);

}  // namespace tovrell
