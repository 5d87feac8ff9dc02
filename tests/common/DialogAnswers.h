#pragma once
// Tests take the user's place at the program's modal dialogs. While a
// DialogAnswers lives, every dialog the code under test runs goes to the
// answer registered for the dialog's object name, which finds the controls
// by their object names and works them as a user would. A dialog with no
// answer fails the test and is cancelled.

#include "ModalDialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using namespace tovrell;

namespace test_support {

// The control called `name` in `dialog`; a test failure and null when there is none.
template <class Control = QWidget>
Control* ControlOf(QWidget& dialog, const QString& name) {
  auto* control = dialog.findChild<Control*>(name);
  if (!control)
    ADD_FAILURE() << dialog.objectName().toStdString() << " has no control " << name.toStdString();
  return control;
}

inline void Click(QWidget& dialog, const QString& button) {
  if (auto* control = ControlOf<QAbstractButton>(dialog, button)) control->click();
}
inline void PressOk(QWidget& dialog) { Click(dialog, QStringLiteral("okButton")); }
inline void PressCancel(QWidget& dialog) { Click(dialog, QStringLiteral("cancelButton")); }

// Types `name` into a file dialog's name box and presses Enter. True when
// the dialog closed on it; a name it does not take leaves it open.
inline bool EnterFileName(QDialog& dialog, const QString& name) {
  auto* edit = ControlOf<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
  if (!edit) return false;
  // Typed into the name box with the focus there, as a user does: the
  // dialog fills the box from the list only while the focus is elsewhere.
  // (QTest's own wait counts a dialog active while its parent window is.)
  dialog.activateWindow();
  if (!QTest::qWaitFor([&] { return dialog.isActiveWindow(); }, 5000))
    ADD_FAILURE() << dialog.objectName().toStdString() << " did not become the active window";
  edit->setFocus(Qt::OtherFocusReason);
  edit->clear();
  QTest::keyClicks(edit, name);
  // Enter on an open list of completions would take the highlighted one.
  if (const QCompleter* completer = edit->completer(); completer && completer->popup()->isVisible())
    QTest::keyClick(completer->popup(), Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_Return);
  return !dialog.isVisible();
}

inline QString MessageText(QDialog& box) {
  const auto* message = qobject_cast<QMessageBox*>(&box);
  return message ? message->text() : QString();
}

class DialogAnswers {
 public:
  using Answer = std::function<void(QDialog&)>;

  // Answers the dialogs called `name` from now on, in place of an earlier answer.
  void on(const QString& name, Answer answer) { answers_[name] = std::move(answer); }

  // Error boxes: their texts are appended to `texts` and OK is pressed.
  void collectErrors(QStringList& texts) {
    on(QStringLiteral("ErrorBox"), [&texts](QDialog& box) {
      texts.append(MessageText(box));
      PressOk(box);
    });
  }

  // How many dialogs called `name` were shown so far.
  int shown(const QString& name) const {
    const auto it = shown_.find(name);
    return it == shown_.end() ? 0 : it->second;
  }

 private:
  void answer(QDialog& dialog) {
    ++shown_[dialog.objectName()];
    const auto it = answers_.find(dialog.objectName());
    if (it == answers_.end()) {
      ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString() << " \""
                    << dialog.windowTitle().toStdString() << "\" " << MessageText(dialog).toStdString();
      return;
    }
    // A copy: the answer may register another for its own name.
    const Answer answer = it->second;
    answer(dialog);
  }

  std::map<QString, Answer> answers_;
  std::map<QString, int> shown_;
  tovrell::ModalHandlerScope scope_{[this](QDialog& dialog) { answer(dialog); }};
};

// What a file dialog showed when it opened.
struct ShownFileDialog {
  QString component;
  QString title;
  QString folder;
  QString fileName;
};

// Answers file dialogs from a queue: each name is typed and Enter pressed
// until the dialog takes one; an empty entry, or an empty queue, is Escape.
// The message that a file does not exist is acknowledged.
struct FileDialogScript {
  std::deque<std::optional<QString>> answers;
  std::vector<ShownFileDialog> shown;
  QStringList refused;  // names typed that a dialog did not close on
  QStringList messages;

  // Answers the program's three file dialogs in `dialogs` with this script.
  void answerIn(DialogAnswers& dialogs) {
    for (const char* name : {"bsSkinOpenDialog1", "bsSkinSaveDialog1", "bsSkinOpenPictureDialog1"})
      dialogs.on(QString::fromLatin1(name), [this](QDialog& dialog) { (*this)(dialog); });
    dialogs.on(QStringLiteral("FileNotFoundBox"), [this](QDialog& box) {
      messages.append(MessageText(box));
      PressOk(box);
    });
  }

  void operator()(QDialog& dialog) {
    auto* files = qobject_cast<QFileDialog*>(&dialog);
    auto* name = ControlOf<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
    if (!files || !name) return;
    shown.push_back(
        {dialog.objectName(), dialog.windowTitle(), files->directory().absolutePath(), name->text()});
    while (dialog.isVisible()) {
      if (answers.empty() || !answers.front()) {
        if (!answers.empty()) answers.pop_front();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        return;
      }
      const QString typed = *answers.front();
      answers.pop_front();
      if (!EnterFileName(dialog, typed)) refused.append(typed);
    }
  }
};

}  // namespace test_support
