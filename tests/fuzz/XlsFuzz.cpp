// Any bytes either read as an .xls workbook, every row of every worksheet
// UTF-8 and none ending in an empty cell, or are refused with the reader's
// own error. A sheet is found by its name; an empty name asks for the first
// sheet, as it does of every reader, so a workbook whose later sheet has no
// name reads its first there. freexl itself is not instrumented, but what it allocates and
// reads is, and so is every workbook the checks let through to it.

#include "CodePage.h"
#include "DataSource.h"
#include "XlsReader.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace tovrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TDataLocation held{{},
                           std::make_shared<const std::string>(reinterpret_cast<const char*>(data), size)};
  try {
    const std::vector<std::string> names = XlsSheetNames(held);
    for (const std::string& sheet : names) {
      TDataOptions options;
      options.sheet = sheet;
      const std::unique_ptr<TRowReader> rows = OpenXlsRows(held, options);
      if (rows->settled().sheet != (sheet.empty() ? names.front() : sheet)) std::abort();
      std::vector<std::string> fields;
      while (rows->next(fields)) {
        if (fields.empty() || fields.back().empty()) std::abort();
        for (const std::string& field : fields)
          if (!IsUtf8(field)) std::abort();
      }
    }
  } catch (const EDataError&) {
  }
  return 0;
}
