#pragma once
// The documents the user worked on last: the window menu's list, kept in the
// user's settings, and on the free desktops also the recently-used list that
// file managers and file dialogs of every program share
// ($XDG_DATA_HOME/recently-used.xbel).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace tovrell {

// How many documents the window menu lists.
inline constexpr int RecentDocumentCount = 8;

// The documents opened or saved last, most recent first, at most
// RecentDocumentCount, only those that still exist; as full paths.
QStringList RecentDocuments();

// Puts the document at `path` first in the list, and on the desktop's list
// where there is one. The desktop's list is a courtesy to other programs: a
// failure to update it is not the user's to deal with and is not reported.
void RememberRecentDocument(const QString& path);

// One use of a document as the desktop's list records it.
struct TRecentUse {
  QString MimeType;
  QString Application;  // the program's name
  QString Exec;         // how to start it with the document, e.g. "'tovrell %u'"
  QDateTime When;
};

// Records `use` of the document at `document` (a full path) in the XBEL
// file `xbel`: its bookmark is created or brought up to date (times, the
// program's count of uses), and every other bookmark, program and piece of
// metadata in the file is kept. A missing or empty file is created. Throws
// std::runtime_error and writes nothing when the file is not an XBEL list
// that can be read; throws the file writer's EInOutError when it cannot be
// written.
void AddToRecentlyUsed(const std::filesystem::path& xbel, const QString& document, const TRecentUse& use);

// The desktop's list of the user's recently used files; empty where the
// platform keeps no such file.
std::filesystem::path RecentlyUsedFile();

}  // namespace tovrell
