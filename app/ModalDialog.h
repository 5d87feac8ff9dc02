#pragma once
// Every modal dialog the program shows runs through ExecModal. Normally that
// is the dialog's own exec(); a test installs a handler instead of a person
// in front of the screen: it gets each dialog once the dialog is up, finds
// its controls by object name and works them as a user would.

#include <QDialog>

#include <functional>

namespace tovrell {

// Runs `dialog` modally and returns the result it ended with.
int ExecModal(QDialog& dialog);

using ModalHandler = std::function<void(QDialog&)>;

// Hands every dialog run by ExecModal to `handler` for as long as it lives;
// the handler in place before comes back afterwards. A dialog the handler
// leaves open is cancelled, as closing its window would, so a test that
// does not close a dialog fails instead of waiting for ever.
class ModalHandlerScope {
 public:
  explicit ModalHandlerScope(ModalHandler handler);
  ~ModalHandlerScope();
  ModalHandlerScope(const ModalHandlerScope&) = delete;
  ModalHandlerScope& operator=(const ModalHandlerScope&) = delete;

 private:
  ModalHandler previous_;
};

}  // namespace tovrell
