// Mail-merge data from .ods and .xlsx spreadsheets, read from the fixtures
// tests/fixtures/make_sheets.py writes: each cell as the spreadsheet shows
// it, cells placed as the file places them, sheets chosen by name, and a
// clear fault, naming its place, for every kind of broken file.

#include "DataSource.h"
#include "Errors.h"
#include "MergeData.h"
#include "XlsxWorkbook.h"
#include "TestFiles.h"
#include "ZipArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TRows = std::vector<std::vector<std::string>>;

std::filesystem::path Sheet(const std::string& name) { return Fixture("sheets") / name; }
TDataLocation At(const std::string& name) { return DataFileAt(Sheet(name))(); }

TRows ReadAll(const TDataLocation& location, const std::string& sheet = {}) {
  TDataOptions options;
  options.sheet = sheet;
  const std::unique_ptr<TRowReader> reader = OpenRows(location, options);
  TRows rows;
  std::vector<std::string> fields;
  while (reader->next(fields)) rows.push_back(fields);
  return rows;
}

// The tables of cases: column A is the cell under test, B the text the
// spreadsheet shows for it, C the rule.
TEST(Spreadsheet, EveryCellIsShownAsTheSpreadsheetShowsIt) {
  struct Table {
    const char* file;
    std::size_t cases;
  };
  for (const Table& t : {Table{"formats.xlsx", 48}, Table{"date1904.xlsx", 3}, Table{"strings.xlsx", 9},
                         Table{"formats.ods", 17}}) {
    const TRows rows = ReadAll(At(t.file));
    ASSERT_EQ(rows.size(), t.cases + 1) << t.file;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Value", "Shown", "Rule"})) << t.file;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      ASSERT_EQ(rows[i].size(), 3u) << t.file << " row " << i + 1;
      EXPECT_EQ(rows[i][0], rows[i][1]) << t.file << ": " << rows[i][2];
    }
  }
  // The columns B are no copies of the columns A: spot checks.
  EXPECT_EQ(ReadAll(At("formats.xlsx"))[1][0], "01234");
  EXPECT_EQ(ReadAll(At("strings.xlsx"))[9][0], "line one\r\nline two");
  EXPECT_EQ(ReadAll(At("formats.ods"))[4][0], "col1\tcol2");
}

TEST(Spreadsheet, CellsStandWhereTheFilePutsThem) {
  struct Case {
    const char* file;
    TRows rows;
  };
  for (const Case& c : {
           // Gaps between references are empty cells, rows skipped are none,
           // empty cells at a row's end are dropped, a cell without a
           // reference follows the one before it.
           Case{"sparse.xlsx",
                {{"Name", "Town", "", "Code"},
                 {"", "Riga"},
                 {"Ann", "", "", "7"},
                 {"next", "1", "", "2"},
                 {"", "", "last"}}},
           // Repeated rows and cells, a covered cell, a group of rows, and
           // the empty rows a spreadsheet writes after its data.
           Case{"repeated.ods",
                {{"Name", "Town", "Code"},
                 {"Ann", "Riga", "1"},
                 {"Ann", "Riga", "1"},
                 {"x", "x", "y", "", "z"},
                 {"grouped"},
                 {"end"}}},
           // A million empty columns and rows cost nothing.
           Case{"million.ods", {{"A", "B"}, {"1", "2"}, {"3", "4"}}},
           Case{"book.ods",
                {{"Name", "Street", "City", "Postcode", "Note"},
                 {"Ann Smith", "1 High Street", "Bath", "01234", "First"},
                 {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
                  "\xD1\x83\xD0\xBB. \xD0\x9B\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xBD\xD0\xB0, 5",
                  "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "101000", "Second"},
                 {"Wu Li", "22 Long Road", "Leeds", "98765", "Third"}}},
       }) {
    EXPECT_EQ(ReadAll(At(c.file)), c.rows) << c.file;
  }
  // The same address book in both formats.
  EXPECT_EQ(ReadAll(At("book.xlsx")), ReadAll(At("book.ods")));
}

TEST(Spreadsheet, SheetsAreChosenByName) {
  const std::string addresses = "\xD0\x90\xD0\xB4\xD1\x80\xD0\xB5\xD1\x81\xD0\xB0";  // "Адреса"
  struct Case {
    const char* file;
    std::vector<std::string> names;
  };
  for (const Case& c : {Case{"sheets.xlsx", {"Summary", addresses}},  // the chart sheet is no table
                        Case{"sheets.ods", {"Summary", addresses, "Empty"}}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(SheetNames(At(c.file)), c.names);
    EXPECT_EQ(ReadAll(At(c.file)), (TRows{{"Column"}, {"first"}}));
    EXPECT_EQ(ReadAll(At(c.file), addresses), (TRows{{"Column"}, {"second"}}));
    // The first read settles the sheet, the first one when none was named.
    for (const std::string& sheet : {std::string(), addresses}) {
      TDataOptions options;
      options.sheet = sheet;
      const TMergeData data(DataFileAt(Sheet(c.file)), TBlocks{}, options);
      EXPECT_EQ(data.options().sheet, sheet.empty() ? "Summary" : sheet);
      EXPECT_EQ(data.options().format, DataFormatOf(At(c.file)));
    }
    try {
      ReadAll(At(c.file), "Nope");
      ADD_FAILURE() << "an unknown sheet is an error";
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()),
                "no sheet is named \"Nope\"; the sheets are \"" + (c.names[0] + "\", \"") + c.names[1] +
                    (c.names.size() > 2 ? "\", \"" + c.names[2] : std::string()) + "\"");
    }
  }
  EXPECT_EQ(ReadAll(At("sheets.ods"), "Empty"), TRows{});
  EXPECT_EQ(SheetNames(At("book.ods")), std::vector<std::string>{"Addresses"});
  EXPECT_TRUE(SheetNames(DataHeldInMemory("Name\nAnn\n")()).empty());
}

TEST(Spreadsheet, TheKindIsToldByTheContentFirst) {
  TTempDir dir;
  struct Case {
    const char* fixture;
    const char* copiedAs;
    TDataFormat format;
  };
  for (const Case& c : {Case{"book.ods", "book.ods", TDataFormat::OpenDocument},
                        Case{"book.xlsx", "book.xlsx", TDataFormat::OfficeOpenXml},
                        Case{"book.ods", "export.csv", TDataFormat::OpenDocument},
                        Case{"book.xlsx", "data", TDataFormat::OfficeOpenXml},
                        Case{"book.xlsx", "book.ods", TDataFormat::OfficeOpenXml},
                        // Not a spreadsheet inside: the extension decides, and the reader says why.
                        Case{"not-a-zip.xlsx", "not-a-zip.xlsx", TDataFormat::OfficeOpenXml},
                        Case{"not-a-zip.xlsx", "table.ods", TDataFormat::OpenDocument},
                        Case{"not-a-zip.xlsx", "table.txt", TDataFormat::Csv}}) {
    const std::filesystem::path copy = dir.path() / c.copiedAs;
    std::filesystem::copy_file(Sheet(c.fixture), copy, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(DataFormatOf(DataFileAt(copy)()), c.format) << c.fixture << " as " << c.copiedAs;
  }
  // Held in memory, as the standard input is: the same rows as from the file.
  for (const char* file : {"book.ods", "book.xlsx", "sheets.ods"}) {
    const TBytes bytes = ReadBytes(Sheet(file));
    const TDataLocation held = DataHeldInMemory(std::string(bytes.begin(), bytes.end()))();
    EXPECT_EQ(ReadAll(held), ReadAll(At(file))) << file;
    EXPECT_EQ(SheetNames(held), SheetNames(At(file))) << file;
  }
}

TEST(Spreadsheet, BrokenFilesAreRefusedWithTheirPlaceNamed) {
  struct Case {
    const char* file;
    std::string message;
  };
  for (const Case& c : {
           Case{"../sheets-at-limits/bomb.xlsx",
                "xl/worksheets/sheet1.xml: more than 256 MiB once inflated; the file is damaged or made to "
                "exhaust memory"},
           Case{"too-wide.ods",
                "sheet \"Wide\", row 2, column XFE: a cell beyond the last column a spreadsheet has (XFD)"},
           Case{"too-long.ods", "sheet \"Long\", row 2: more rows than a spreadsheet has (1048576)"},
           Case{"../sheets-at-limits/amplified.ods",
                "sheet \"Amplified\", row 2: the sheet's rows hold more than 1 GiB of text"},
           Case{"../sheets-at-limits/amplified.xlsx",
                "sheet \"Amplified\", row 66: the sheet's rows hold more than 1 GiB of text"},
           Case{"bad-count.ods",
                "sheet \"Bad\", row 2, column A: table:number-columns-repeated is not a count (\"many\")"},
           Case{"bad-shared-index.xlsx",
                "sheet \"Sheet1\", row 2, column A: the shared string 5 is none of the workbook's 1"},
           Case{"bad-number.xlsx", "sheet \"Sheet1\", row 2, column B: \"1,5\" is no number"},
           Case{"backwards.xlsx", "sheet \"Sheet1\", row 2, column D: the cell comes after one to its right"},
           Case{"../sheets-at-limits/long-comment.xlsx",
                "xl/worksheets/sheet1.xml, line 2: a piece of XML longer than 4 MiB, which no spreadsheet has"},
           Case{"malformed.xlsx", "xl/worksheets/sheet1.xml, line 2: mismatched tag"},
           Case{"doctype.xlsx",
                "xl/worksheets/sheet1.xml, line 2: a document type declaration, which no spreadsheet has"},
           Case{"missing-sheet.xlsx", "xl/worksheets/sheet1.xml: missing from the file"},
           Case{"no-content.ods", "content.xml: missing from the file"},
           Case{"no-sheet.xlsx", "xl/workbook.xml: the workbook holds no sheet"},
           Case{"encrypted.ods", "the spreadsheet is encrypted (it has a password); save it without one"},
           Case{"encrypted-entry.xlsx",
                "xl/workbook.xml: encrypted (the file has a password); save it without one"},
           Case{"encrypted.xlsx",
                "the workbook is encrypted (it has a password), or an old .xls workbook renamed; save it "
                "without "
                "a password as .xlsx"},
           Case{"bad-crc.xlsx", "xl/worksheets/sheet1.xml: damaged: its checksum is wrong"},
           Case{"truncated.xlsx", "the zip archive is damaged or cut short"},
           Case{"not-a-zip.xlsx", "not a zip archive, as .ods and .xlsx spreadsheets are"},
       }) {
    try {
      ReadAll(At(c.file));
      ADD_FAILURE() << c.file << " was read";
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.file;
    }
  }
  EXPECT_THROW(ReadAll(At("none.xlsx")), EInOutError);
}

// A part may inflate to its limit, not a byte past it.
TEST(Spreadsheet, APartIsReadUpToItsLimit) {
  const TZipArchive archive(At("book.xlsx"));
  const auto inflate = [&](std::uint64_t limit) {
    TZipPart part = archive.open("xl/workbook.xml", limit);
    char buffer[256];
    std::uint64_t total = 0;
    for (std::size_t n; (n = part.read(buffer, sizeof buffer)) > 0;) total += n;
    return total;
  };
  const std::uint64_t size = inflate(MaxPartBytes);
  ASSERT_GT(size, 256u);
  EXPECT_EQ(inflate(size), size);
  try {
    inflate(size - 1);
    ADD_FAILURE() << "a part past its limit was read";
  } catch (const EDataError& e) {
    EXPECT_EQ(std::string(e.what()),
              "xl/workbook.xml: more than " + std::to_string(size - 1) +
                  " bytes once inflated; the file is damaged or made to exhaust memory");
  }
  EXPECT_TRUE(archive.has("XL/Workbook.XML")) << "Office Open XML's names are without case";
}

// More shared strings than are held in memory: the rest are read back from
// where they were put, in whatever order the sheet asks for them.
TEST(Spreadsheet, SharedStringsPastWhatIsHeldReadBackTheSame) {
  constexpr int Strings = 800;  // as make_sheets.py writes them
  const auto expected = [](int i) {
    return i == Strings - 1 ? std::string(20000, 'x') + "long"
                            : std::string(500 + i * 37 % 700, 'x') + std::to_string(i);
  };
  std::size_t total = 0;
  for (int i = 0; i < Strings; ++i) total += expected(i).size();
  ASSERT_GT(total, TSharedStrings::HeldBytes + 20000);
  const TRows rows = ReadAll(At("spilled.xlsx"));
  ASSERT_EQ(rows.size(), 3u * Strings + 1);
  for (std::size_t r = 1; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), 2u);
    const int index = std::stoi(rows[r][1]);
    EXPECT_EQ(rows[r][0], expected(index)) << "row " << r + 1;
  }
}

// Through the one merge runner, as the window and the command line merge.
TEST(Spreadsheet, MergesAsAnyDataDoes) {
  TBlocks blocks;
  blocks[1].Text.assign("{Name}");
  blocks[3].Text.assign("{Postcode} {City}");
  for (const char* file : {"book.xlsx", "book.ods"}) {
    TMergeData data(DataFileAt(Sheet(file)), blocks);
    EXPECT_TRUE(data.checkRows(100));
    EXPECT_EQ(data.goodRowCount(), 3u) << file;
    EXPECT_EQ(data.output(1).texts[2], "01234 Bath") << file;
    EXPECT_EQ(data.output(3).texts[0], "Wu Li") << file;
  }
}

}  // namespace
