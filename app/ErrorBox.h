#pragma once
// The program's one error box and the guard every event handler runs in:
// a failure ends the command that raised it, the user sees its text, and the
// program goes on with the next event.

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace tovrell {

// Appends "." unless the text is empty or already ends in a character that
// sorts at or below the full stop (so "Disk full." and "Done!" stay as they are).
QString WithFullStop(QString text);

// Shows the error box "ErrorBox" modally: caption "Tovrell", error icon, one
// OK button, `text` with the full-stop rule.
void ShowErrorBox(QWidget* parent, const QString& text);

// The text shown for an exception of any kind.
QString ErrorBoxText(std::exception_ptr error);

// Runs `action`; an exception it throws is shown in the error box and does not
// go further. Returns false when it failed.
template <class Action>
bool RunGuarded(QWidget* parent, Action&& action) {
  try {
    std::forward<Action>(action)();
    return true;
  } catch (...) {
    ShowErrorBox(parent, ErrorBoxText(std::current_exception()));
    return false;
  }
}

}  // namespace tovrell
