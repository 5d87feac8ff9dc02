#pragma once
// Names of files as Qt gives them (dialogs, the command line) turned into the
// paths the file code opens.

#include <QString>

#include <filesystem>

namespace tovrell {

// Windows takes the name's UTF-16 as it is; elsewhere it becomes the bytes
// the system's file names use (QFile::encodeName), so any name Qt could open
// opens here too.
std::filesystem::path ToPath(const QString& fileName);

}  // namespace tovrell
