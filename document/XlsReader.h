#pragma once
// Mail-merge data from Excel workbooks of the 97 to 2003 versions (and of
// 5.0/95), .xls files, read through freexl. Only builds that have freexl
// read them; the others say so.
//
// freexl opens a file by its name and believes much of what the file
// claims. So the workbook is never handed to it as it came: its container
// is read here, with every chain and size checked, its records are walked
// as freexl will walk them and refused where freexl would go wrong
// (BiffCheck.h), and freexl reads a plain container written afresh around
// the checked records, in a private temporary file that has no name.

#include "DataSource.h"

#include <memory>
#include <string>
#include <vector>

namespace tovrell {

// A reader of the rows of the workbook at `location`: of the worksheet that
// `options.sheet` names, or of the first. Throws EInOutError, and EDataError
// for a workbook that cannot be read, naming the place where it can.
std::unique_ptr<TRowReader> OpenXlsRows(const TDataLocation& location, const TDataOptions& options);

// The workbook's worksheets (its charts and macro sheets left out), in order.
std::vector<std::string> XlsSheetNames(const TDataLocation& location);

// A number as a spreadsheet shows it without a format of its own: a whole
// number (below 10^15) without a fraction, any other as the shortest text
// that reads back as the same number, or with 15 significant digits where
// none that short does; an exponent as "1.5E+20".
std::string XlsNumberText(double value);

}  // namespace tovrell
