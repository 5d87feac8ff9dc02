#pragma once
// Qt strings shown as text in test failures rather than as bytes.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
