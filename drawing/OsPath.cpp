#include "OsPath.h"

#include <QFile>

namespace tovrell {

std::filesystem::path ToPath(const QString& fileName) {
#ifdef _WIN32
  return std::filesystem::path(fileName.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

}  // namespace tovrell
