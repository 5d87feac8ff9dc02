#pragma once
// The documents a new document can start from: those the package ships in
// its data folder, and the user's own in tovrell/templates of the XDG data
// home, which "Save as template" adds to. A template is an ordinary .tvl
// document; its name is its file's name without the extension.

#include <QList>
#include <QString>

namespace tovrell {

struct TTemplate {
  QString Name;   // its file's name without .tvl
  QString Title;  // what the gallery shows: a shipped one's own title, else the name
  QString Path;   // the full path of its file
  bool Shipped = false;
};

// Where the package's templates are for the program in `programFolder`:
// beside it when it runs from its build tree (as the print helper is found),
// else in share/tovrell/templates of the prefix it is installed in. Empty
// when neither exists. Without a folder, the running program's.
QString ShippedTemplateFolder(const QString& programFolder);
QString ShippedTemplateFolder();

// $XDG_DATA_HOME/tovrell/templates, whether it exists yet or not. Throws
// where there is no home to find it from.
QString UserTemplateFolder();

// The shipped templates in the order the program gives them (any others
// found there after them, by name), then the user's own by name. Only
// regular files named *.tvl count, so a pipe or a folder there is never read.
QList<TTemplate> AvailableTemplates();

// What is wrong with `name` (already trimmed) as the name of a template's
// file in the user's folder: nothing, or why it cannot be used.
enum class TTemplateNameFault { None, Empty, PathSeparator, LeadingDot, ControlCharacter, TooLong };
TTemplateNameFault TemplateNameFault(const QString& name);
// The fault said for the user; empty for None.
QString TemplateNameFaultText(TTemplateNameFault fault);

}  // namespace tovrell
