#include "Skin.h"
#include "Unit2.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovrell"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tovrell"));
  ApplySkin(app);
  TForm1 Form1;
  Form1.ProgramArguments = QApplication::arguments();
  Form1.show();
  return QApplication::exec();
}
