#include "OsPath.h"
#include "Language.h"
#include "Skin.h"
#include "TovrellVersion.h"
#include "Unit2.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

using namespace tovrell;

int main(int argc, char* argv[]) {
  // Answered before any display is needed, so it works from a plain terminal.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("Tovrell %s\n", tovrell::Version);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovrell"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tovrell"));
  QApplication::setApplicationVersion(QString::fromLatin1(tovrell::Version));
  // Taskbars find the entry, and with it the icon, by this name (Wayland's
  // app id); the window's own icon serves those that read it from the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("tovrell"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tovrell.svg")));
  InstallTranslations(app);
  ApplySkin(app);
  TForm1 Form1;
  Form1.ProgramArguments = ArgumentPaths(argc, argv);
  Form1.show();
  return QApplication::exec();
}
