#pragma once
// Registration of the document type with the desktop, rewritten at every start
// so that documents show their type name and icon and open in this program with
// a double-click.
//
// Text encoding of the arguments differs by platform, because each platform
// stores them as it stores every other text:
//  - Windows: Windows-1251 bytes, written through the registry's ANSI interface
//    (the program's other Russian texts are held in the same code page);
//  - Linux: UTF-8, as freedesktop files require.

#include <stdexcept>
#include <string>

namespace tovrell {

// A registration entry could not be written. On Windows this is the registry's
// own error ("Failed to set data for ''"); on Linux it names the file or folder
// under the user's data or configuration folder that could not be written.
class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The program's own type texts, in the encoding RegisterFileType expects.
#ifdef _WIN32
inline constexpr const char* TovrellTypeDescription = "\xD4\xE0\xE9\xEB \"Tovrell\"";
inline constexpr const char* TovrellTypeVerb = "\xCE\xF2\xEA\xF0\xFB\xF2\xFC \xE2 \"Tovrell\"";
#else
inline constexpr const char* TovrellTypeDescription = "Файл \"Tovrell\"";
inline constexpr const char* TovrellTypeVerb = "Открыть в \"Tovrell\"";
// The type's name on a desktop in any other language than Russian, and on a
// Ukrainian one.
inline constexpr const char* TovrellTypeDescriptionEnglish = "Tovrell document";
inline constexpr const char* TovrellTypeDescriptionUkrainian = "Документ Tovrell";
#endif

// Registers documents with the given `extension` (without the dot) as the type
// `description`, shown with icon `iconIndex` of `iconFile`, opened by `command`
// (the executable's full path) under the menu text `verb`. An empty `iconFile`
// or `command` leaves the icon or the open command out.
//
// Windows: the entries go under HKEY_CLASSES_ROOT (see RegisterFileTypeWin.h).
// Linux: the entries go into the user's freedesktop folders (see
// RegisterFileTypeXdg.h); an executable carries no icon there, so the program's
// icon built into this library stands for icon `iconIndex` of `iconFile`.
//
// Throws ERegistryException on the first entry that cannot be written; entries
// written before it stay.
void RegisterFileType(const std::string& extension, const std::string& description,
                      const std::string& iconFile, const std::string& verb, const std::string& command,
                      int iconIndex);

}  // namespace tovrell
