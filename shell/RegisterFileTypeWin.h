#pragma once
// The Windows registration with its root key chosen by the caller, so tests can
// register under a key of their own instead of the classes root.

#include "RegisterFileType.h"

#include <windows.h>

namespace tovrell {

// Writes the entries below `root` (HKEY_CLASSES_ROOT in the program). Texts are
// Windows-1251 bytes.
void RegisterFileType(HKEY root, const std::string& extension, const std::string& description,
                      const std::string& iconFile, const std::string& verb, const std::string& command,
                      int iconIndex);

}  // namespace tovrell
