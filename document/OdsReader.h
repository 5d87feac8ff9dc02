#pragma once
// OpenDocument spreadsheets (.ods): the rows of one table of content.xml.
// Each cell is the text the spreadsheet shows, which the file keeps beside
// the value as the cell's paragraphs, so no number format needs rendering.

#include "DataSource.h"

#include <memory>
#include <string>
#include <vector>

namespace tovrell {

// The rows of the sheet named `sheet`, or of the first for an empty name.
// Throws EInOutError and EDataError (an unknown sheet is one, listing those
// there are).
std::unique_ptr<TRowReader> OpenOdsRows(const TDataLocation& location, const std::string& sheet);
std::vector<std::string> OdsSheetNames(const TDataLocation& location);

}  // namespace tovrell
