// A build without the spreadsheet readers (the Windows one) still knows
// spreadsheets when it sees them, and says it cannot read them.

#include "DataSource.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Spreadsheet, ThisBuildSaysItCannotReadThem) {
  for (const char* file : {"book.ods", "book.xlsx"}) {
    const TDataLocation location = DataFileAt(Fixture("sheets") / file)();
    EXPECT_EQ(DataFormatOf(location),
              std::string(file).ends_with(".ods") ? TDataFormat::OpenDocument : TDataFormat::OfficeOpenXml);
    try {
      OpenRows(location);
      ADD_FAILURE() << file << " was read";
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()),
                "this build of the program cannot read spreadsheets (.ods, .xlsx); save the sheet as CSV");
    }
  }
}

}  // namespace
