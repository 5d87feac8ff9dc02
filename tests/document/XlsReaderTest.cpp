// Excel 97-2003 workbooks as mail-merge data, read from the fixtures that
// tests/fixtures/make_xls.py writes with xlwt, and the broken ones it makes
// of them.

#include "BiffCheck.h"
#include "CompoundFile.h"
#include "DataSource.h"
#include "Errors.h"
#include "FileHelpers.h"
#include "XlsReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::filesystem::path Fixtures = std::filesystem::path(TOVRELL_FIXTURES) / "xls";

// Copies the rows out until next() says there are no more. One vector is handed to next()
// throughout, so each row has to be copied before the next call fills it again. A failure in
// opening or in any row leaves as an exception.
Rows ReadAll(const TDataLocation& location, const TDataOptions& options = {}) {
  const std::unique_ptr<TRowReader> reader = OpenRows(location, options);
  Rows rows;
  std::vector<std::string> fields;
  while (reader->next(fields)) rows.push_back(fields);
  return rows;
}

// DataFileAt gives something to call rather than the location itself, hence the second pair of
// parentheses.
TDataLocation FixtureAt(const char* name) { return DataFileAt(Fixtures / name)(); }

std::string FileText(const std::filesystem::path& path) {
  const TBytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// The error reading `location` gives, or "" when it reads.
std::string FailureOf(const TDataLocation& location) {
  try {
    // Reads to the last row, so a failure that shows up only midway is caught as well as one from
    // opening. Exceptions other than EDataError pass through and fail the calling test.
    ReadAll(location);
  } catch (const EDataError& e) {
    return e.what();
  }
  return {};
}

// Each kind of cell reads as the text the fixture writes beside it.
TEST(XlsReader, ReadsEachKindOfCellAsItIsShown) {
  const Rows rows = ReadAll(FixtureAt("kinds.xls"));
  // The header and 34 kinds of cell. The count is asserted first because an empty result would
  // make rows[0] invalid and let the loop below pass without comparing anything.
  ASSERT_EQ(rows.size(), 35u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Kind", "Value", "Shown"}));
  for (std::size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u) << rows[i][0];
    EXPECT_EQ(rows[i][1], rows[i][2]) << rows[i][0];
  }
}

// A formula's text result that goes on past its record reads whole.
TEST(XlsReader, ReadsALongFormulaTextAcrossItsRecords) {
  const Rows rows = ReadAll(DataFileAt(std::filesystem::path(TOVRELL_FIXTURES) / "xls-large" / "long-result.xls")());
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 2u);
  // The size is checked beside the equality, since two texts cut off at the same point would still
  // be equal.
  EXPECT_EQ(rows[0][0].size(), 9000u);
  EXPECT_EQ(rows[0][0], rows[0][1]);
}

TEST(XlsReader, LeavesOutEmptyRowsAndTheEmptyCellsThatEndARow) {
  // Only the empty cells at the end of a row go: Boris has two fields under a header of three,
  // while the gap in Anna's row and the two leading gaps before "last" stay, so that later fields
  // keep their columns.
  EXPECT_EQ(ReadAll(FixtureAt("rows.xls")), (Rows{{"Name", "City", "Note"},
                                                  {"Anna", "", "first"},
                                                  {"Boris", "Omsk"},
                                                  {"Vera", "Tver"},
                                                  {"", "", "last"}}));
}

TEST(XlsReader, ReadsTheSheetNamedOrTheFirst) {
  const TDataLocation book = FixtureAt("sheets.xls");
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Addresses", "Другой лист", "Empty"}));
  EXPECT_EQ(ReadAll(book), (Rows{{"Name", "City"}, {"Anna", "Omsk"}, {"Boris", "Tver"}}));
  TDataOptions other;
  other.sheet = "Другой лист";
  EXPECT_EQ(ReadAll(book, other), (Rows{{"Фамилия", "Город"}, {"Петрова", "Казань"}}));
  other.sheet = "Empty";
  // A sheet with no cells is not an error; it reads as no rows at all.
  EXPECT_EQ(ReadAll(book, other), Rows{});

  // A later read of the same data reads the sheet the first one did.
  const TDataOptions settled = OpenRows(book)->settled();
  // The book was opened with default options, so both values were filled in by opening it: the
  // format from the data, the sheet from the workbook's list.
  EXPECT_EQ(settled.format, TDataFormat::LegacyExcel);
  EXPECT_EQ(settled.sheet, "Addresses");

  other.sheet = "Nowhere";
  try {
    // Opening alone must throw, before a row is asked for. The message lists the empty sheet too.
    OpenRows(book, other);
    ADD_FAILURE() << "a sheet that is not there";
  } catch (const EDataError& e) {
    EXPECT_STREQ(
        e.what(),
        "the workbook has no sheet \"Nowhere\"; its sheets are \"Addresses\", \"Другой лист\", \"Empty\"");
  }
}

// The standard input is held in memory and goes to freexl through a private
// temporary file, which is gone afterwards, also after a failure.
TEST(XlsReader, ReadsDataHeldInMemoryLeavingNoFileBehind) {
  TTempDir temp;
  const char* const previous = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer getenv gave. Afterwards the old
  // pointer serves only as a null test, which tells an unset TMPDIR from one set to an empty text.
  const std::string kept = previous ? previous : "";
  setenv("TMPDIR", temp.path().c_str(), 1);
  const TDataLocation held = DataHeldInMemory(FileText(Fixtures / "kinds.xls"))();
  EXPECT_EQ(DataFormatOf(held), TDataFormat::LegacyExcel);
  const Rows fromMemory = ReadAll(held);
  const std::string failure = FailureOf(DataHeldInMemory(FileText(Fixtures / "password.xls"))());
  // Listed while the directory still exists and after both reads are over. ReadAll destroys its
  // reader on return or on a throw, so a file removed by the reader's destructor is already gone
  // here.
  const std::vector<std::string> left = temp.list();
  previous ? setenv("TMPDIR", kept.c_str(), 1) : unsetenv("TMPDIR");
  EXPECT_EQ(fromMemory, ReadAll(FixtureAt("kinds.xls")));
  // Without a real failure the empty directory would prove nothing about the failing path.
  EXPECT_FALSE(failure.empty());
  EXPECT_TRUE(left.empty());
}

// The kind of data is told by the container's first bytes, then by the
// extension; a workbook kept the way small files keep it reads the same.
TEST(XlsReader, IsToldByItsContentThenByItsExtension) {
  TTempDir dir;
  WriteBytes(dir / "book.dat", ReadBytes(Fixtures / "small.xls"));
  // Plain comma-separated text under an .xls name. Its first bytes are no container's, so the
  // extension decides, and it is reading that then fails, not telling the format.
  WriteBytes(dir / "table.xls", TBytes{'a', ',', 'b', '\n'});
  EXPECT_EQ(DataFormatOf(DataFileAt(dir / "book.dat")()), TDataFormat::LegacyExcel);
  EXPECT_EQ(ReadAll(DataFileAt(dir / "book.dat")()), ReadAll(FixtureAt("addresses.xls")));
  EXPECT_EQ(DataFormatOf(DataFileAt(dir / "table.xls")()), TDataFormat::LegacyExcel);
  EXPECT_EQ(FailureOf(DataFileAt(dir / "table.xls")()), "not an Excel workbook of the 95 to 2003 versions");
}

TEST(XlsReader, RefusesBrokenAndHostileWorkbooksNamingThePlace) {
  struct Case {
    const char* file;
    const char* failure;
  };
  // The messages are compared whole, so a change of wording in the reader has to be made here too.
  // A broken file that reads gives "" and fails its case. huge-sheet.xls claims 65536 x 256 =
  // 16777216 cells, four times the limit its message names.
  for (const Case& c : {
           Case{"truncated.xls", "the file is cut short"},
           Case{"garbage.xls", "the workbook's records are broken"},
           Case{"not-a-workbook.xls", "the file holds no workbook (it is an Office file of another kind)"},
           Case{"encrypted.xls", "the workbook is encrypted with a password; save it without one to read it"},
           Case{"password.xls", "the workbook is protected by a password; save it without one to read it"},
           Case{"huge-sheet.xls",
                "sheet \"Kinds\": it claims 65536 rows of 256 columns, more than the 4194304 cells this "
                "reader "
                "takes in a workbook"},
           Case{"sized-twice.xls", "sheet \"Kinds\": it gives its size twice"},
           Case{"far-date.xls", "sheet \"Kinds\", cell B17: a date or time outside the years 1900 to 9999"},
           Case{"given-twice.xls", "sheet \"Kinds\", cell B2: it is given twice"},
           Case{"text-overrun.xls", "sheet \"Kinds\", cell A2: its text runs past the end of its record"},
           Case{"many-texts.xls", "the workbook claims 2000000 shared texts, more than this reader takes"},
           Case{"stray-end.xls", "the workbook's records are broken"},
       }) {
    EXPECT_EQ(FailureOf(FixtureAt(c.file)), c.failure) << c.file;
  }
}

// Records of the workbook stream, for the cases no fixture shows.
std::string Record(std::uint16_t type, const std::string& body) {
  // A record is its type, the length of its body and the body, both numbers in two bytes with the
  // low byte first; the length leaves out these four bytes. End, for one, is 0A 00 00 00. A body
  // must stay under 65536 bytes, or the length written is cut.
  std::string record{static_cast<char>(type & 0xFF), static_cast<char>(type >> 8),
                     static_cast<char>(body.size() & 0xFF), static_cast<char>(body.size() >> 8)};
  return record + body;
}

// Low byte first: Le(0x0600, 2) gives 00 06. Higher bytes that do not fit are dropped silently,
// and bytes may be at most 8. Le(0, n) also serves as n bytes of zeros.
std::string Le(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Start and SheetStart differ only in their second field, 5 for the workbook and 0x10 for a sheet.
// Both are 20 bytes long: 4 of header and 16 of body.
const std::string Start = Record(0x0809, Le(0x0600, 2) + Le(5, 2) + std::string(12, '\0'));
const std::string SheetStart = Record(0x0809, Le(0x0600, 2) + Le(0x10, 2) + std::string(12, '\0'));
const std::string End = Record(0x000A, "");

struct TPart {
  std::string name;
  std::string records;  // between the sheet's start and end
};

// The offset always takes four bytes, so an entry's size depends on the name alone; Workbook
// relies on this. The name's length is one byte, which limits a name to 255 bytes.
std::string SheetEntry(std::size_t offset, const std::string& name) {
  return Record(0x0085, Le(offset, 4) + Le(0, 2) + Le(name.size(), 1) + Le(0, 1) + name);
}

// A workbook stream: the workbook's own records, then each sheet's, where
// the workbook's list of sheets says they start.
std::string Workbook(const std::string& global, const std::vector<TPart>& sheets) {
  // The entries hold offsets of sheets that come after the entries, so their sizes are added up
  // first, with 0 for the offset. With no global records and one sheet "S" that is 20 + 4 + 13 =
  // 37, where its SheetStart begins.
  std::size_t offset = Start.size() + global.size() + End.size();
  for (const TPart& sheet : sheets) offset += SheetEntry(0, sheet.name).size();
  std::string entries, parts;
  for (const TPart& sheet : sheets) {
    // The entry must be made before this sheet joins parts, as parts.size() is then the length of
    // the sheets ahead of it.
    entries += SheetEntry(offset + parts.size(), sheet.name);
    parts += SheetStart + sheet.records + End;
  }
  return Start + global + entries + End + parts;
}

// Rows and columns are counted from zero to one past the last, so Dimensions(1, 1) has room for A1
// alone. Nothing is checked, which lets a case claim a size its cells do not match.
std::string Dimensions(std::uint32_t rows, std::uint16_t columns) {
  return Record(0x0200, Le(0, 4) + Le(rows, 4) + Le(0, 2) + Le(columns, 2) + Le(0, 2));
}

// Row and column count from zero, xf is the index of a cell format among the workbook's 0x00E0
// records, and bits is the double's bit pattern as an integer.
std::string Number(std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint64_t bits) {
  return Record(0x0203, Le(row, 2) + Le(column, 2) + Le(xf, 2) + Le(bits, 8));
}

// The bits of 42.0: exponent 0x404 - 1023 = 5 and fraction 5/16, so 1.3125 x 32.
constexpr std::uint64_t FortyTwo = 0x4045000000000000;

TEST(BiffCheck, RefusesWhatFreexlWouldReadPastOrLoopOver) {
  std::string formats;
  // One more than the 8192 that the message allows.
  for (int i = 0; i < 8193; ++i) formats += Record(0x00E0, std::string(20, '\0'));
  // The second cell format shows the built-in date format 14.
  const std::string dated =
      Record(0x00E0, std::string(20, '\0')) + Record(0x00E0, Le(0, 2) + Le(14, 2) + std::string(16, '\0'));
  // 200 rows of 1000 dates must pass, and the single one in row index 200 is refused, which is why
  // the message names A201. The cells use format 1, the dated one; with format 0 they would be
  // plain numbers.
  std::string dates;
  for (std::uint16_t row = 0; row <= 200; ++row)
    for (std::uint16_t column = 0; column < (row < 200 ? 1000 : 1); ++column)
      dates += Number(row, column, 1, 0x40E86A0000000000);  // day 50000
  // A text of 40 characters with 2 in the table's record and 10 in the next.
  const std::string cutText = Record(0x00FC, Le(1, 4) + Le(1, 4) + Le(40, 2) + Le(0, 1) + "ab") +
                              Record(0x003C, Le(0, 1) + "cdefghijkl");
  // The first text has two characters and claims 100000 bytes of formatting, but the record ends
  // right after "ab".
  const std::string farFormatting =
      Record(0x00FC, Le(2, 4) + Le(2, 4) + Le(2, 2) + Le(4, 1) + Le(100000, 4) + "ab");
  struct Case {
    const char* name;
    std::string stream;
    const char* failure;
  };
  // Most streams are well formed but for the one fault named, so the message shows which check
  // refused them. The rows of no columns need a check of their own: 4294967295 x 0 is no cells,
  // which a limit on cells alone would let through.
  for (const Case& c : {
           Case{"too many cell formats", Workbook(formats, {{"S", Dimensions(1, 1)}}),
                "the workbook has more than 8192 cell formats"},
           Case{"a sheet without its size before another",
                Workbook("", {{"A", Number(0, 0, 0, FortyTwo)}, {"B", Dimensions(1, 1)}}),
                "sheet \"A\" does not give its size, which this reader needs"},
           Case{"a sheet the list names but the stream lacks", Start + SheetEntry(0, "A") + End,
                "sheet \"A\" is missing from the workbook"},
           Case{"a cell outside its sheet's size",
                Workbook("", {{"S", Dimensions(1, 1) + Number(1, 0, 0, FortyTwo)}}),
                "sheet \"S\", cell A2: it lies outside the sheet's given size"},
           Case{"a cell outside every sheet", Workbook(Number(0, 0, 0, FortyTwo), {}),
                "cell A1 stands outside every sheet"},
           Case{"a shared text longer than its records", Workbook(cutText, {{"S", Dimensions(1, 1)}}),
                "the workbook's texts are broken: a text runs past the end of its record"},
           Case{"a shared text whose formatting runs far", Workbook(farFormatting, {{"S", Dimensions(1, 1)}}),
                "the workbook's texts are broken: a text's formatting is too long"},
           Case{"too many days of dates", Workbook(dated, {{"S", Dimensions(250, 1000) + dates}}),
                "sheet \"S\", cell A201: the workbook holds more dates than this reader takes"},
           Case{"a shared text that is not there",
                Workbook("", {{"S", Dimensions(1, 1) + Record(0x00FD, Le(0, 6) + Le(0, 4))}}),
                "sheet \"S\", cell A1: its shared text is not in the workbook"},
           Case{"an unknown code page", Workbook(Record(0x0042, Le(1234, 2)), {}),
                "the workbook's character set (code page 1234) is not known to this reader"},
           Case{"rows of no columns", Workbook("", {{"S", Dimensions(0xFFFFFFFF, 0)}}),
                "sheet \"S\": it claims 4294967295 rows, more than a sheet can hold"},
           Case{"a number without its value",
                Workbook("", {{"S", Dimensions(1, 1) + Record(0x0203, Le(0, 6))}}),
                "the workbook's records are broken"},
           Case{"no end", Start, "the workbook is cut short"},
           Case{"a record longer than any", Start + Record(0x0001, std::string(9000, 'x')) + End,
                "the workbook's records are broken"},
           Case{"an older workbook", Record(0x0809, Le(0x0400, 2) + std::string(14, '\0')) + End,
                "not an Excel workbook of the 95 to 2003 versions"},
       }) {
    std::string failure;
    try {
      // The check gets the bare stream, without a container around it, and freexl takes no part.
      CheckBiffStream(c.stream);
    } catch (const EDataError& e) {
      failure = e.what();
    }
    EXPECT_EQ(failure, c.failure) << c.name;
  }
}

// A sheet that does not give its size is read right when it is the last
// one freexl read, so it is let through, sized by its cells.
TEST(BiffCheck, LetsTheLastSheetGoWithoutItsSize) {
  // B has one cell, C4, and no size. The same lack in A, with B after it, is refused in the test
  // above.
  const std::vector<TBiffSheet> sheets =
      CheckBiffStream(Workbook("", {{"A", Dimensions(1, 1)}, {"B", Number(3, 2, 0, FortyTwo)}}));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[1].name, "B");
  EXPECT_TRUE(sheets[1].worksheet);
}

// CellName takes row, then column, both from zero. Column letters have no zero digit, so after Z
// (25) comes AA (26), and three letters start at 26 + 676 = 702.
TEST(XlsReader, NamesCellsAndNumbersAsSpreadsheetsShowThem) {
  EXPECT_EQ(CellName(0, 0), "A1");
  EXPECT_EQ(CellName(6, 1), "B7");
  EXPECT_EQ(CellName(0, 25), "Z1");
  EXPECT_EQ(CellName(0, 26), "AA1");
  EXPECT_EQ(CellName(0, 701), "ZZ1");
  EXPECT_EQ(CellName(0, 702), "AAA1");
  EXPECT_EQ(CellName(65535, 255), "IV65536");
  struct Case {
    double value;
    const char* shown;
  };
  // Minus zero loses its sign, fifteen digits are still written out while 1e15 turns to an
  // exponent, and values that are no finite number show as an error text.
  for (const Case& c : {Case{-0.0, "0"}, Case{1e15, "1E+15"}, Case{999999999999999.0, "999999999999999"},
                        Case{-1234.5, "-1234.5"}, Case{std::numeric_limits<double>::infinity(), "#NUM!"},
                        Case{std::nan(""), "#NUM!"}}) {
    EXPECT_EQ(XlsNumberText(c.value), c.shown) << c.value;
  }
}

// The container written for freexl holds the stream as it was, however
// long, and reads back through the checked reader.
TEST(CompoundFile, WritesOneStreamThatReadsBack) {
  // The sizes lie below, at and above 4096, the least length a stream reads back with, and 5000 is
  // no multiple of it. The last is 6 MiB.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{100}, std::size_t{4096}, std::size_t{5000}, std::size_t{6} << 20}) {
    std::string stream(size, '\0');
    // i * 7 alone repeats every 256 bytes, which would make all blocks of 4096 alike. Adding i /
    // 4096 shifts each block by one, so byte 0 is 0 and byte 4096 is 1, and neighbouring blocks
    // that are swapped or repeated show up.
    for (std::size_t i = 0; i < size; ++i) stream[i] = static_cast<char>(i * 7 + i / 4096);
    std::string file;
    WriteCompoundFile("Workbook", stream, [&](std::string_view piece) { file += piece; });
    EXPECT_EQ(file.size() % 4096, 0u) << size;
    const TCompoundFile read(file);
    // Written as "Workbook" and looked up as "workbook": names are found whatever their case.
    ASSERT_TRUE(read.has("workbook")) << size;
    const std::optional<std::string> back = read.stream("Workbook");
    ASSERT_TRUE(back) << size;
    // A short stream comes back filled with zeros up to 4096 bytes, so 100 bytes gain 3996, while
    // 5000 stays 5000 although the file itself is rounded up to whole blocks.
    stream.resize(std::max<std::size_t>(size, 4096), '\0');
    EXPECT_EQ(*back, stream) << size;
    EXPECT_FALSE(read.stream("Book")) << size;
  }
}

}  // namespace
