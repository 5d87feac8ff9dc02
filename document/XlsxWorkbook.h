#pragma once
// The parts of an Office Open XML workbook (.xlsx) that a sheet's cells
// need: the sheets' names and parts (xl/workbook.xml through its
// relationships), the shared strings, and the cell styles' number formats.

#include "NumberFormat.h"
#include "ZipArchive.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrell {

inline constexpr std::string_view XlsxWorkbookPart = "xl/workbook.xml";

struct TXlsxSheet {
  std::string name;
  std::string part;      // the worksheet's part, such as xl/worksheets/sheet1.xml
  bool table = true;     // false for a chart sheet or another sheet without cells
};

struct TXlsxWorkbook {
  std::vector<TXlsxSheet> sheets;
  std::string sharedStrings;  // part names, empty when the workbook has none
  std::string styles;
  bool date1904 = false;
};

// Throws EDataError for a workbook whose parts are missing or malformed.
TXlsxWorkbook ReadXlsxWorkbook(const TZipArchive& archive);

// Decodes the _xHHHH_ escapes by which Office Open XML writes characters
// XML cannot hold (_x000D_ for a carriage return) in place.
void DecodeXlsxEscapes(std::string& text);

// Every shared string, held in one block of text.
class TSharedStrings {
 public:
  void read(TZipPart part);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(begin, ends_[i] - begin);
  }
  // For the part's reader.
  void add(std::string_view text);

 private:
  std::string text_;
  std::vector<std::uint32_t> ends_;  // a part's limit keeps the text far below 4 GiB
};

// The number format of each cell style (the s of a cell).
class TCellStyles {
 public:
  void read(TZipPart part);
  // Null for General, which most cells have.
  const TNumberFormat* format(std::uint64_t style) const;
  // For the part's reader.
  void addStyle(std::uint32_t numberFormat) { styles_.push_back(numberFormat); }
  void addFormat(std::uint32_t id, std::string code) { codes_[id] = std::move(code); }

 private:
  std::vector<std::uint32_t> styles_;  // the number format's id of each style
  std::unordered_map<std::uint32_t, std::string> codes_;
  mutable std::unordered_map<std::uint32_t, std::unique_ptr<TNumberFormat>> formats_;
};

// Both namespaces of SpreadsheetML: the transitional one and the strict.
bool IsSpreadsheetMl(std::string_view space);

}  // namespace tovrell
