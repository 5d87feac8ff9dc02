#include "Application.h"

#include "Language.h"
#include "Skin.h"
#include "TovrellVersion.h"

#include <QApplication>
#include <QIcon>

namespace tovrell {

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("Tovrell"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tovrell"));
  QApplication::setApplicationVersion(QString::fromLatin1(tovrell::Version));
  // Taskbars find the entry, and with it the icon, by this name (Wayland's
  // app id); the window's own icon serves those that read it from the window.
  QGuiApplication::setDesktopFileName(QStringLiteral("tovrell"));
  QApplication::setWindowIcon(ProgramIcon());
  InstallTranslations(app);
  ApplySkin(app);
}

}  // namespace tovrell
