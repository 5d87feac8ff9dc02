#pragma once
// The freedesktop registration with its folders chosen by the caller, and the
// pieces of it that tests look at.

#include "RegisterFileType.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace tovrell {

// The names of the registered type, entry and icons. The files installed
// system-wide use the same names, so the user's own entries, which point at
// the executable actually started, take their place.
inline constexpr std::string_view TovrellMimeType = "application/x-tovrell-document";
inline constexpr std::string_view TovrellDesktopId = "tovrell.desktop";
inline constexpr std::string_view TovrellIconName = "tovrell";
inline constexpr std::string_view TovrellDocumentIconName = "application-x-tovrell-document";

// Built into the library from packaging/: the program's icon and the
// document's (SVG), and the desktop entry with its Exec value left as
// "@TOVRELL_DESKTOP_EXEC@", which the install step fills in as well.
extern const std::string_view TovrellIconSvg;
extern const std::string_view TovrellDocumentIconSvg;
extern const std::string_view TovrellDesktopEntryTemplate;

struct TXdgFolders {
  std::filesystem::path DataHome;    // $XDG_DATA_HOME, by default ~/.local/share
  std::filesystem::path ConfigHome;  // $XDG_CONFIG_HOME, by default ~/.config
};

// The user's folders as the XDG base directory rules give them (a relative
// setting is ignored, as those rules demand). Throws ERegistryException when
// there is no home folder to fall back on.
TXdgFolders XdgFoldersFromEnvironment();

// The longest a desktop database helper may run before it is killed: one hung
// on a network home must not linger for ever.
inline constexpr std::chrono::milliseconds DatabaseHelperTimeLimit{30'000};

// The database helpers a registration started in the background. Dropping it
// never waits for them.
class TDatabaseRefresh {
 public:
  TDatabaseRefresh() = default;
  explicit TDatabaseRefresh(int doneFd) : done_(doneFd) {}
  TDatabaseRefresh(TDatabaseRefresh&& other) noexcept;
  TDatabaseRefresh& operator=(TDatabaseRefresh&& other) noexcept;
  ~TDatabaseRefresh();

  // Returns once every helper has ended or was killed at its time limit.
  void Wait();

 private:
  int done_ = -1;  // read end of a pipe that closes when the helpers are done
};

// Writes, under `folders`, only the files whose contents change:
//  - DataHome/icons/hicolor/scalable/apps/tovrell.svg and
//    .../mimetypes/application-x-tovrell-document.svg (when `iconFile` is set);
//  - DataHome/mime/packages/tovrell.xml: the type for *.<extension>, with
//    `description` as its comment;
//  - DataHome/applications/tovrell.desktop (when `command` is set): the
//    installed entry, starting `command` with the document (through the link
//    DataHome/tovrell/Tovrell when the path holds a percent sign, which
//    GLib and KIO would refuse in the entry). A desktop entry has no place for
//    a verb of its own: its name and comment stand for `verb`;
//  - ConfigHome/mimeapps.list: the entry made the type's default application,
//    everything else in the file kept.
// The mime and desktop databases are refreshed only after their files changed,
// also when a later file fails, by their helpers in the background, each
// killed after `helperTimeLimit`; the files are all written on return.
TDatabaseRefresh RegisterFileType(const TXdgFolders& folders, const std::string& extension,
                                  const std::string& description, const std::string& iconFile,
                                  const std::string& verb, const std::string& command, int iconIndex,
                                  std::chrono::milliseconds helperTimeLimit = DatabaseHelperTimeLimit);

// The value of an Exec key that starts `executable` with one file (%f),
// quoted and escaped so that no character of the path can change the command.
std::string DesktopExecValue(std::string_view executable);

}  // namespace tovrell
