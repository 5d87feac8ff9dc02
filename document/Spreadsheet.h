#pragma once
// The spreadsheet formats among the mail merge's data: OpenDocument (.ods)
// and Office Open XML (.xlsx), both XML in a zip archive. Builds without
// libzip and expat (the Windows cross build) know them but cannot read them.

#include "DataSource.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// The spreadsheet format of the data at `location`, which starts with
// `head`, by its content and then by its extension `ext`; nullopt for data
// of any other kind.
std::optional<TDataFormat> SpreadsheetFormatOf(const TDataLocation& location, std::string_view head,
                                               std::string_view ext);

// The rows of `format`'s reader (OpenDocument or OfficeOpenXml), of the
// sheet named (the first for an empty name).
std::unique_ptr<TRowReader> OpenSpreadsheetRows(const TDataLocation& location, TDataFormat format,
                                                const std::string& sheet);
std::vector<std::string> SpreadsheetSheetNames(const TDataLocation& location, TDataFormat format);

}  // namespace tovrell
