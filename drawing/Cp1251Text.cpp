/*
 * Converts both ways by passing through UTF-8.
 */
#include "Cp1251Text.h"

#include "CodePage.h"

namespace tovrell {

// fromStdString decodes UTF-8, so unconverted Cyrillic bytes would come out garbled.
QString FromCp1251(std::string_view cp1251) { return QString::fromStdString(Cp1251ToUtf8(cp1251)); }

std::string ToCp1251(const QString& text) { return Utf8ToCp1251(text.toStdString()); }

}  // namespace tovrell
