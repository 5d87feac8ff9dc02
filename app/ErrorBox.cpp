#include "ErrorBox.h"

#include "ExceptionText.h"

#include <QMessageBox>

#include <memory>

namespace {
TErrorBoxHook& Hook() {
  static TErrorBoxHook hook;
  return hook;
}
}  // namespace

QString WithFullStop(QString text) {
  if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
  return text;
}

QMessageBox* MakeErrorBox(QWidget* parent, const QString& text) {
  auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tovrell"), WithFullStop(text),
                              QMessageBox::Ok, parent);
  box->setObjectName(QStringLiteral("ErrorBox"));
  return box;
}

void ShowErrorBox(QWidget* parent, const QString& text) {
  if (Hook()) {
    Hook()(WithFullStop(text));
    return;
  }
  const std::unique_ptr<QMessageBox> box(MakeErrorBox(parent, text));
  box->exec();
}

TErrorBoxHook SetErrorBoxHook(TErrorBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

QString ExceptionText(std::exception_ptr error) {
  return QString::fromStdString(tovrell::ExceptionText(std::move(error)));
}
