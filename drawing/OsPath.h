#pragma once
// Names of files as Qt gives them (dialogs, the command line) turned into the
// paths the file code opens.

#include <QString>

#include <filesystem>
#include <vector>

namespace tovrell {

// Windows takes the name's UTF-16 as it is; elsewhere it becomes the bytes
// the system's file names use (QFile::encodeName), so any name Qt could open
// opens here too.
std::filesystem::path ToPath(const QString& fileName);
// The other way: a path as Qt names it.
QString FromPath(const std::filesystem::path& path);

// The program's command line as paths, its own name first; called once the
// application object has taken its own options out of argv. On Linux each is
// the argument's bytes as given: Qt's decoding would turn a name that is not
// valid UTF-8 into one that names no file (or another file). Windows hands
// over UTF-16, which Qt's arguments keep whole.
std::vector<std::filesystem::path> ArgumentPaths(int argc, const char* const* argv);

}  // namespace tovrell
