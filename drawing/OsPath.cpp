/*
 * Converts file names between Qt strings and filesystem paths, as wide characters on Windows and
 * as encoded bytes elsewhere, and builds the argument list the same way.
 */
#include "OsPath.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

namespace tovrell {

std::filesystem::path ToPath(const QString& fileName) {
#ifdef _WIN32
  return std::filesystem::path(fileName.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(fileName).toStdString());
#endif
}

QString FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

std::vector<std::filesystem::path> ArgumentPaths(int argc, const char* const* argv) {
  std::vector<std::filesystem::path> paths;
#ifdef _WIN32
  (void)argc;
  (void)argv;
  // QCoreApplication::arguments() needs the application object to exist already; argc and argv go
  // unused here.
  for (const QString& argument : QCoreApplication::arguments()) paths.push_back(ToPath(argument));
#else
  for (int i = 0; i < argc; ++i) paths.emplace_back(argv[i]);
#endif
  return paths;
}

}  // namespace tovrell
