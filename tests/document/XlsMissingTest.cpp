// A build without freexl (the Windows build) knows an .xls workbook when it
// sees one, and says it cannot read it.

#include "CompoundFile.h"
#include "DataSource.h"

#include <gtest/gtest.h>

#include <string>

using namespace tovrell;

namespace {

TEST(XlsMissing, SaysThisBuildCannotReadWorkbooks) {
  const TDataLocation book = DataHeldInMemory(std::string(CompoundFileSignature) + std::string(504, '\0'))();
  EXPECT_EQ(DataFormatOf(book), TDataFormat::LegacyExcel);
  try {
    OpenRows(book);
    ADD_FAILURE() << "a workbook read without freexl";
  } catch (const EDataError& e) {
    EXPECT_STREQ(e.what(),
                 "this build of the program cannot read Excel workbooks of the 95 to 2003 versions (.xls)");
  }
}

}  // namespace
