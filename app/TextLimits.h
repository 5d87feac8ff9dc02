#pragma once
// What a block can store: at most 255 single-byte Windows-1251 characters, a
// line break of the memo taking two (CR LF). The editors refuse input beyond
// that, so the preview never shows more than a saved document keeps.

#include <QString>

#include <string>

// Length as stored: every '\n' becomes CR LF.
int StoredTextLength(const QString& plainText);

// True when `plainText` fits a block and every character has a Windows-1251 byte.
bool FitsBlockText(const QString& plainText);

// The bytes a block stores for an editor's or the memo's text ('\n' -> CR LF).
std::string BlockTextBytes(const QString& plainText);
