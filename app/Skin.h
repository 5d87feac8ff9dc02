#pragma once
// The window's one look, set application-wide so that every control and every
// dialog (font, file, print setup, the error box) takes it from one place.

#include <QIcon>
#include <QString>

class QApplication;

namespace tovrell {

// Dark palette, Fusion style, the style sheet and the glyph resources.
void ApplySkin(QApplication& app);

// A glyph from the resources by its name (":/glyphs/<name>.png", drawn from
// app/glyphs/<name>.svg when the program is built).
QIcon Glyph(const QString& name);

// The program's icon, drawn from packaging/icons/tovrell.svg at the usual
// sizes when the program is built.
QIcon ProgramIcon();

}  // namespace tovrell
