/*
 * Asks what to do with unsaved work and turns the button clicked into a RecoveryAnswer. Recover
 * and Delete come back only for their own buttons; every other way out ends as Later, so closing
 * the box never chooses deletion.
 */
#include "RecoveryBox.h"

#include "ModalDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace tovrell {

RecoveryAnswer AskRecovery(QWidget* parent, const QDateTime& saved, const QString& document) {
  // The time may come in any zone; it is shown in the user's own.
  const QString when = QLocale::system().toString(saved.toLocalTime(), QLocale::ShortFormat);
  //: English: Recover the unsaved envelope from %1?
  QMessageBox box(
      QMessageBox::Question, QStringLiteral("Tovrell"),
      QCoreApplication::translate("RecoveryBox", "Восстановить несохранённый конверт от %1?").arg(when),
      QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("RecoveryBox"));
  // With no document the line is left out rather than shown blank.
  if (!document.isEmpty()) box.setInformativeText(QDir::toNativeSeparators(document));
  //: English: Recover
  QPushButton* recover =
      box.addButton(QCoreApplication::translate("RecoveryBox", "Восстановить"), QMessageBox::AcceptRole);
  recover->setObjectName(QStringLiteral("recoverButton"));
  //: English: Delete
  QPushButton* remove =
      box.addButton(QCoreApplication::translate("RecoveryBox", "Удалить"), QMessageBox::DestructiveRole);
  remove->setObjectName(QStringLiteral("deleteButton"));
  //: English: Later
  QPushButton* later =
      box.addButton(QCoreApplication::translate("RecoveryBox", "Позже"), QMessageBox::RejectRole);
  later->setObjectName(QStringLiteral("laterButton"));
  // As in the save question: no caption is cut for the box's one button width.
  for (QPushButton* button : {recover, remove, later}) button->setMinimumWidth(button->sizeHint().width());
  box.setDefaultButton(recover);
  // Esc and the window's close button count as a click on this one.
  box.setEscapeButton(later);
  ExecModal(box);
  // The answer is read from the button itself, since exec() gives no standard-button value for
  // buttons added with a caption of their own.
  if (box.clickedButton() == recover) return RecoveryAnswer::Recover;
  if (box.clickedButton() == remove) return RecoveryAnswer::Delete;
  return RecoveryAnswer::Later;
}

}  // namespace tovrell
