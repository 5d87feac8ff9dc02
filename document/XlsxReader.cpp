#include "XlsxReader.h"

#include "SheetRows.h"
#include "XlsxWorkbook.h"
#include "XmlStream.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace tovrell {

namespace {

// An encrypted workbook is no zip archive but a compound file holding one.
constexpr std::string_view CompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

void CheckNotEncrypted(const TDataLocation& location) {
  const TCsvReader::TSource source = location.stream();
  char head[8];
  std::size_t got = 0;
  while (got < sizeof head) {
    const std::size_t n = source(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  if (std::string_view(head, got) == CompoundFile)
    throw EDataError(
        "the workbook is encrypted (it has a password), or an old .xls workbook renamed; "
        "save it without a password as .xlsx");
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

enum class TCellType : std::uint8_t { Number, Shared, Inline, Text, Boolean, Error, Date };

TCellType CellType(std::string_view t) {
  if (t == "s") return TCellType::Shared;
  if (t == "inlineStr") return TCellType::Inline;
  if (t == "str") return TCellType::Text;
  if (t == "b") return TCellType::Boolean;
  if (t == "e") return TCellType::Error;
  if (t == "d") return TCellType::Date;
  return TCellType::Number;
}

// A worksheet's sheetData, row by row.
class TWorksheet final : public TXmlHandler {
 public:
  TWorksheet(const std::string& sheet, TSharedStrings& strings, const TCellStyles& styles, bool date1904)
      : rows_(sheet), strings_(strings), styles_(styles), date1904_(date1904) {}
  void attach(TXmlStream& stream) { stream_ = &stream; }

  void start(const TXmlName& name, const TXmlAttributes& attributes) override;
  void end(const TXmlName& name) override;
  void text(std::string_view text) override {
    if (!collecting_) return;
    rows_.checkCellSize(text_.size() + text.size());
    text_ += text;
  }

  bool ready() const { return ready_; }
  void taken() { ready_ = false; }
  TSheetRows& rows() { return rows_; }

 private:
  void startRow(const char** attributes);
  void startCell(const char** attributes);
  void endCell();
  std::string_view shown();

  TSheetRows rows_;
  TSharedStrings& strings_;
  const TCellStyles& styles_;
  bool date1904_ = false;
  TXmlStream* stream_ = nullptr;

  std::size_t depth_ = 0;
  std::size_t data_ = 0, row_ = 0, cell_ = 0, inline_ = 0, phonetic_ = 0;  // depths, 0 outside
  bool collecting_ = false;
  bool ready_ = false;
  bool ended_ = false;
  std::uint64_t lastRow_ = 0;
  TCellType type_ = TCellType::Number;
  std::uint64_t style_ = 0;
  std::string text_;
  std::string shown_;
};

void TWorksheet::start(const TXmlName& name, const TXmlAttributes& attributes) {
  ++depth_;
  if (ended_ || !IsSpreadsheetMl(name.space)) return;
  if (data_ == 0) {
    if (name.local == "sheetData") data_ = depth_;
  } else if (row_ == 0) {
    if (name.local == "row" && depth_ == data_ + 1) {
      row_ = depth_;
      startRow(attributes.all());
    }
  } else if (cell_ == 0) {
    if (name.local == "c" && depth_ == row_ + 1) {
      cell_ = depth_;
      startCell(attributes.all());
    }
  } else if (depth_ == cell_ + 1) {
    if (name.local == "v") collecting_ = type_ != TCellType::Inline;
    if (name.local == "is") inline_ = depth_;
  } else if (inline_ != 0 && phonetic_ == 0) {
    if (name.local == "rPh")
      phonetic_ = depth_;
    else if (name.local == "t")
      collecting_ = true;
  }
}

void TWorksheet::end(const TXmlName&) {
  const std::size_t depth = depth_--;
  collecting_ = false;
  if (ended_) return;
  if (depth == phonetic_) phonetic_ = 0;
  if (depth == inline_) inline_ = 0;
  if (depth == cell_) {
    cell_ = 0;
    endCell();
  } else if (depth == row_) {
    row_ = 0;
    if (!rows_.empty()) {
      ready_ = true;
      stream_->pause();
    }
  } else if (depth == data_) {
    // The rest of the part is read all the same, so its checksum is.
    ended_ = true;
  }
}

void TWorksheet::startRow(const char** attributes) {
  std::uint64_t row = lastRow_ + 1;
  for (const char** a = attributes; *a; a += 2) {
    if (std::strcmp(a[0], "r") != 0) continue;
    const std::string_view r(a[1]);
    const auto [end, error] = std::from_chars(r.data(), r.data() + r.size(), row);
    if (error != std::errc() || end != r.data() + r.size() || row == 0 || row > TSheetRows::MaxRows) {
      rows_.begin(lastRow_ + 1);
      rows_.fail("the row's number \"" + std::string(r) + "\" is none a spreadsheet has", false);
    }
  }
  if (row > TSheetRows::MaxRows) {
    rows_.begin(row);
    rows_.fail("more rows than a spreadsheet has (" + std::to_string(TSheetRows::MaxRows) + ")", false);
  }
  lastRow_ = row;
  rows_.begin(row);
}

void TWorksheet::startCell(const char** attributes) {
  type_ = TCellType::Number;
  style_ = 0;
  text_.clear();
  for (const char** a = attributes; *a; a += 2) {
    const char* name = a[0];
    if (name[0] == 0 || name[1] != 0) continue;
    const std::string_view value(a[1]);
    if (name[0] == 't') {
      type_ = CellType(value);
    } else if (name[0] == 's') {
      std::from_chars(value.data(), value.data() + value.size(), style_);
    } else if (name[0] == 'r') {
      // "C7": the column's letters, then the row's number.
      std::uint64_t column = 0;
      std::size_t i = 0;
      for (;
           i < value.size() && ((value[i] >= 'A' && value[i] <= 'Z') || (value[i] >= 'a' && value[i] <= 'z'));
           ++i)
        column = std::min<std::uint64_t>(column * 26 + static_cast<std::uint64_t>((value[i] & 0x1F)),
                                         UINT64_MAX / 32);
      if (i == 0 || i == value.size())
        rows_.fail("the cell's reference \"" + std::string(value) + "\" names no cell");
      rows_.moveTo(column - 1);
    }
  }
}

std::string_view TWorksheet::shown() {
  switch (type_) {
    case TCellType::Shared: {
      const std::string_view index = Trimmed(text_);
      if (index.empty()) return {};
      std::uint64_t i = 0;
      const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), i);
      if (error != std::errc() || end != index.data() + index.size() || i >= strings_.size())
        rows_.fail("the shared string " + std::string(index) + " is none of the workbook's " +
                   std::to_string(strings_.size()));
      return strings_[static_cast<std::size_t>(i)];
    }
    case TCellType::Inline:
    case TCellType::Text: DecodeXlsxEscapes(text_); return text_;
    case TCellType::Error: return text_;
    case TCellType::Boolean: {
      const std::string_view value = Trimmed(text_);
      return value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
    }
    case TCellType::Date: {
      // An ISO date as it is written, its midnight and time zone left out.
      std::string_view value = Trimmed(text_);
      if (value.ends_with('Z')) value.remove_suffix(1);
      if (value.ends_with("T00:00:00")) value.remove_suffix(9);
      shown_.assign(value);
      if (shown_.size() > 10 && shown_[10] == 'T') shown_[10] = ' ';
      return shown_;
    }
    case TCellType::Number: break;
  }
  const std::string_view value = Trimmed(text_);
  if (value.empty()) return {};
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number))
    rows_.fail("\"" + std::string(value) + "\" is no number");
  const TNumberFormat* format = styles_.format(style_);
  shown_ = format ? format->show(number, date1904_) : GeneralNumber(number);
  return shown_;
}

void TWorksheet::endCell() {
  const std::string_view text = shown();
  rows_.add(text);
}

class TXlsxRows final : public TRowReader {
 public:
  TXlsxRows(const TDataLocation& location, const std::string& wanted)
      : archive_((CheckNotEncrypted(location), location)),
        workbook_(ReadXlsxWorkbook(archive_)),
        sheet_(Choose(workbook_, wanted)) {
    if (!workbook_.sharedStrings.empty() && archive_.has(workbook_.sharedStrings))
      strings_.read(archive_.open(workbook_.sharedStrings));
    if (!workbook_.styles.empty() && archive_.has(workbook_.styles))
      styles_.read(archive_.open(workbook_.styles));
    worksheet_ = std::make_unique<TWorksheet>(sheet_.name, strings_, styles_, workbook_.date1904);
    stream_ = std::make_unique<TXmlStream>(archive_.open(sheet_.part), *worksheet_);
    worksheet_->attach(*stream_);
  }

  static const TXlsxSheet& Choose(const TXlsxWorkbook& workbook, const std::string& wanted) {
    std::vector<std::string> names;
    for (const TXlsxSheet& sheet : workbook.sheets) {
      if (!sheet.table) continue;
      if (wanted.empty() || sheet.name == wanted) return sheet;
      names.push_back(sheet.name);
    }
    for (const TXlsxSheet& sheet : workbook.sheets)
      if (sheet.name == wanted)
        throw EDataError("the sheet \"" + wanted + "\" is a chart, not a table of cells");
    if (names.empty()) throw EDataError(std::string(XlsxWorkbookPart) + ": the workbook holds no sheet");
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
    throw EDataError("no sheet is named \"" + wanted + "\"; the sheets are " + list);
  }

  bool next(std::vector<std::string>& fields) override {
    while (!worksheet_->ready() && stream_->parse()) {
    }
    if (!worksheet_->ready()) return false;
    worksheet_->taken();
    worksheet_->rows().take(fields);
    return true;
  }

  TDataOptions settled() const override { return {TDataFormat::OfficeOpenXml, {}, sheet_.name}; }

 private:
  TZipArchive archive_;
  TXlsxWorkbook workbook_;
  TXlsxSheet sheet_;
  TSharedStrings strings_;
  TCellStyles styles_;
  std::unique_ptr<TWorksheet> worksheet_;
  std::unique_ptr<TXmlStream> stream_;
};

}  // namespace

std::unique_ptr<TRowReader> OpenXlsxRows(const TDataLocation& location, const std::string& sheet) {
  return std::make_unique<TXlsxRows>(location, sheet);
}

std::vector<std::string> XlsxSheetNames(const TDataLocation& location) {
  CheckNotEncrypted(location);
  const TZipArchive archive(location);
  std::vector<std::string> names;
  for (const TXlsxSheet& sheet : ReadXlsxWorkbook(archive).sheets)
    if (sheet.table) names.push_back(sheet.name);
  return names;
}

}  // namespace tovrell
