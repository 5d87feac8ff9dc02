#include "SaveChangesBox.h"

#include "ModalDialog.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tovrell {

SaveChangesAnswer AskSaveChanges(QWidget* parent) {
  //: English: Save changes to the envelope?
  QMessageBox box(QMessageBox::Question, QStringLiteral("Tovrell"),
                  QCoreApplication::translate("SaveChangesBox", "Сохранить изменения?"),
                  QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("SaveChangesBox"));
  //: English: Save
  QPushButton* save =
      box.addButton(QCoreApplication::translate("SaveChangesBox", "Сохранить"), QMessageBox::AcceptRole);
  save->setObjectName(QStringLiteral("saveButton"));
  //: English: Don't save
  QPushButton* discard = box.addButton(QCoreApplication::translate("SaveChangesBox", "Не сохранять"),
                                       QMessageBox::DestructiveRole);
  discard->setObjectName(QStringLiteral("discardButton"));
  //: English: Cancel
  QPushButton* cancel =
      box.addButton(QCoreApplication::translate("SaveChangesBox", "Отмена"), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  // The box gives its buttons one width, which a long caption ("Не
  // сохранять") may not fit: none is narrower than its own text asks.
  for (QPushButton* button : {save, discard, cancel}) button->setMinimumWidth(button->sizeHint().width());
  box.setDefaultButton(save);
  box.setEscapeButton(cancel);
  tovrell::ExecModal(box);
  if (box.clickedButton() == save) return SaveChangesAnswer::Save;
  if (box.clickedButton() == discard) return SaveChangesAnswer::Discard;
  return SaveChangesAnswer::Cancel;
}

}  // namespace tovrell
