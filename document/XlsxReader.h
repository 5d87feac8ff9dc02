#pragma once
// Office Open XML workbooks (.xlsx): the rows of one worksheet, each cell as
// the spreadsheet shows it. The file keeps values only, so numbers and dates
// are shown through their cells' number formats; strings come from the
// shared strings, held for the sheet's read, or from the cell itself.

#include "DataSource.h"

#include <memory>
#include <string>
#include <vector>

namespace tovrell {

// The rows of the worksheet named `sheet`, or of the first for an empty
// name. Throws EInOutError and EDataError (an unknown sheet is one, listing
// those there are).
std::unique_ptr<TRowReader> OpenXlsxRows(const TDataLocation& location, const std::string& sheet);
// The worksheets, without chart sheets.
std::vector<std::string> XlsxSheetNames(const TDataLocation& location);

}  // namespace tovrell
