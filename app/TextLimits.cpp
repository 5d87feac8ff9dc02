/*
 * Measures and checks editor text against a block's limit, and converts it without checking
 * length.
 */
#include "TextLimits.h"

#include "CodePage.h"
#include "Document.h"

int StoredTextLength(const QString& plainText) {
  // size() already counts each '\n' once, so "a\nb" gives 3 + 1 = 4.
  return static_cast<int>(plainText.size() + plainText.count(QLatin1Char('\n')));
}

bool FitsBlockText(const QString& plainText) {
  return StoredTextLength(plainText) <= static_cast<int>(MaxTextLength) &&
         CanStoreInCp1251(plainText.toStdString());
}

std::string BlockTextBytes(const QString& plainText) {
  QString text = plainText;
  // Expects bare '\n': a CR LF would become CR CR LF.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return Utf8ToCp1251(text.toStdString());
}
