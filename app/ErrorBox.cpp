/*
 * Turns an exception into text through ExceptionText and, separately, shows a given text in a
 * modal box after adjusting its ending.
 */
#include "ErrorBox.h"

#include "ExceptionText.h"
#include "ModalDialog.h"

#include <QMessageBox>
#include <QPushButton>

namespace tovrell {

QString WithFullStop(QString text) {
  // Compared by character code: ")" (41) stays last, while a letter or "?" (63) gets a "." (46)
  // after it.
  if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
  return text;
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Tovrell"), WithFullStop(text), QMessageBox::Ok,
                  parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.button(QMessageBox::Ok)->setObjectName(QStringLiteral("okButton"));
  tovrell::ExecModal(box);
}

QString ErrorBoxText(std::exception_ptr error) {
  return QString::fromStdString(tovrell::ExceptionText(std::move(error)));
}

}  // namespace tovrell
