#include "FileTypeRegistration.h"

#include "RegisterFileType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <string>

namespace tovrell {

void RegisterDocumentType() {
  const QString executable = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
  // The registry's ANSI interface takes the path in the system code page.
  const std::string path = QDir::toNativeSeparators(executable).toLocal8Bit().toStdString();
#else
  const std::string path = QFile::encodeName(executable).toStdString();
#endif
  RegisterFileType("tvl", TovrellTypeDescription, path, TovrellTypeVerb, path, 0);
}

}  // namespace tovrell
