#pragma once
// The user's settings: one store for everything the program remembers
// between runs (the print setup, the file dialogs' sizes and states).

#include <QSettings>

namespace tovrell {

// Named here rather than taken from the application object, so the window,
// its tests and any tool read the same file (~/.config/Tovrell/Tovrell.conf).
inline QSettings UserSettings() { return QSettings(QStringLiteral("Tovrell"), QStringLiteral("Tovrell")); }

}  // namespace tovrell
