#include "ModalDialog.h"

#include "ScreenPlacement.h"

#include <QTimer>

#include <utility>

namespace tovrell {

namespace {
ModalHandler& Handler() {
  static ModalHandler handler;
  return handler;
}
}  // namespace

int ExecModal(QDialog& dialog) {
  KeepOnScreenWhenShown(dialog);
  if (const ModalHandler handler = Handler()) {
    // Still the dialog's own exec(), so whatever a dialog does on closing
    // (a page setup applying its settings, say) happens as it would for a
    // user; the handler takes over once the modal loop runs.
    QTimer::singleShot(0, &dialog, [&dialog, handler] {
      handler(dialog);
      if (dialog.isVisible()) dialog.reject();
    });
  }
  return dialog.exec();
}

ModalHandlerScope::ModalHandlerScope(ModalHandler handler)
    : previous_(std::exchange(Handler(), std::move(handler))) {}

ModalHandlerScope::~ModalHandlerScope() { Handler() = std::move(previous_); }

}  // namespace tovrell
