#pragma once
// A merge's template for the command-line tests: a document of the default
// look whose blocks hold the texts given.

#include "DocumentFile.h"
#include "Envelope.h"

#include <QFile>
#include <QString>

#include <initializer_list>
#include <string_view>
#include <utility>

// Writes to `file` the document whose block N holds its text (Windows-1251)
// for each {N, text} of `texts`, and answers `file`.
inline QString WriteMergeTemplate(const QString& file,
                                  std::initializer_list<std::pair<int, std::string_view>> texts) {
  tovrell::TDocument doc;
  tovrell::InitialiseDocument(doc, tovrell::DefaultFontRecord());
  for (const auto& [block, text] : texts) tovrell::SetText(doc.Blocks[block], text);
  tovrell::WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
  return file;
}
