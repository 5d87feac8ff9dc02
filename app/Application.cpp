#include "Application.h"

#include "Language.h"
#include "Skin.h"
#include "TovrellVersion.h"

#include <QApplication>
#include <QIcon>

namespace tovrell {

void SetUpApplication(QApplication& app) {
  // Qt's own stores (QSettings() and the standard paths) under the
  // program's name rather than "Unknown Organization".
  QApplication::setOrganizationName(QStringLiteral("Tovrell"));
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
