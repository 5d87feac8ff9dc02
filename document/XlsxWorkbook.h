#pragma once
// The parts of an Office Open XML workbook (.xlsx) that a sheet's cells
// need: the sheets' names and parts (xl/workbook.xml through its
// relationships), the shared strings, and the cell styles' number formats.

#include "NumberFormat.h"
#include "OsFile.h"
#include "ZipArchive.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrell {

inline constexpr std::string_view XlsxWorkbookPart = "xl/workbook.xml";

struct TXlsxSheet {
  std::string name;
  std::string part;   // the worksheet's part, such as xl/worksheets/sheet1.xml
  bool table = true;  // false for a chart sheet or another sheet without cells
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

// Every shared string. Most workbooks' strings are held in memory; past
// HeldBytes the rest go to a private temporary file, read back a window at a
// time, so a workbook of any length takes about the memory of a short one
// (a few bytes a string more). Strings are mostly looked up in the order
// they were added, and the repeated ones are mostly among the first.
class TSharedStrings {
 public:
  void read(TZipPart part);
  std::size_t size() const { return ends_.size(); }
  // The string, valid until the next one is asked for.
  std::string_view operator[](std::size_t i);
  // For the part's reader.
  void add(std::string_view text);

  static constexpr std::size_t HeldBytes = std::size_t{512} << 10;

 private:
  void spill();

  std::string held_;
  std::deque<std::uint32_t>
      ends_;  // of each string, counted over all of them; far below 4 GiB by a part's limit
  std::uint32_t end_ = 0;
  std::optional<TOsFile> file_;  // the strings after the held ones, from heldEnd_ on
  std::uint32_t heldEnd_ = UINT32_MAX;
  bool holdAll_ = false;
  std::string pending_;  // to be written to the file
  std::uint64_t written_ = 0;
  std::string window_;  // of the file, from windowAt_
  std::uint64_t windowAt_ = 0;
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
