#pragma once
// The document's Windows-1251 bytes as the Unicode text Qt shows and draws,
// and back.

#include "Document.h"

#include <QString>

#include <string>
#include <string_view>

namespace tovrell {

QString FromCp1251(std::string_view cp1251);
inline QString FromCp1251(const TShortString& text) { return FromCp1251(text.view()); }

// A character the code page cannot hold becomes '?' (see CanStoreInCp1251).
std::string ToCp1251(const QString& text);

}  // namespace tovrell
