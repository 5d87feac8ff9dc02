// The .xls reader of builds without freexl (the Windows build): it says so.

#include "XlsReader.h"

namespace tovrell {

namespace {

[[noreturn]] void CannotRead() {
  throw EDataError("this build of the program cannot read Excel workbooks of the 95 to 2003 versions (.xls)");
}

}  // namespace

std::unique_ptr<TRowReader> OpenXlsRows(const TDataLocation&, const TDataOptions&) { CannotRead(); }

std::vector<std::string> XlsSheetNames(const TDataLocation&) { CannotRead(); }

}  // namespace tovrell
