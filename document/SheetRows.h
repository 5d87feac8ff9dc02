#pragma once
// The rows of one sheet as a spreadsheet reader finds them, and the place in
// the sheet each fault names: cells are put at their columns, runs of empty
// cells and empty rows cost nothing however long they claim to be, a row's
// empty cells at its end are dropped, and a row of empty cells is no row.
// What a sheet could make of a small file is bounded: a spreadsheet's own
// number of rows and columns, the size of a cell's and a row's text, and
// the text of all rows together, which repeated rows and shared strings
// could otherwise make without end.

#include "DataError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// "A", "Z", "AA", ... for the column at `index` (from 0).
std::string ColumnName(std::uint64_t index);

class TSheetRows {
 public:
  static constexpr std::uint64_t MaxColumns = 16384;  // column XFD
  static constexpr std::uint64_t MaxRows = 1048576;
  static constexpr std::size_t MaxCellBytes = std::size_t{1} << 20;
  static constexpr std::size_t MaxRowBytes = std::size_t{16} << 20;
  static constexpr std::uint64_t MaxSheetBytes = std::uint64_t{1} << 30;

  explicit TSheetRows(std::string sheet) : sheet_(std::move(sheet)) {}

  // A row starts at `row` (from 1).
  void begin(std::uint64_t row);
  // The next cell is at column `column` (from 0), not before the last one.
  void moveTo(std::uint64_t column);
  // `count` cells holding `text` from the current column on.
  void add(std::string_view text, std::uint64_t count = 1);
  bool empty() const { return used_ == 0; }
  std::uint64_t row() const { return row_; }
  std::uint64_t column() const { return column_; }

  // Hands the finished row to `fields` (swapping vectors, so each keeps its
  // strings' room for the next row), to be read `times` times.
  void take(std::vector<std::string>& fields, std::uint64_t times = 1);

  // "sheet "Addresses", row 7, column C: what"; without the column when the
  // fault is the row's.
  [[noreturn]] void fail(std::string_view what, bool atColumn = true) const;
  // Throws when a cell's text has grown past MaxCellBytes.
  void checkCellSize(std::size_t bytes) const;

 private:
  std::string sheet_;
  std::vector<std::string> fields_;
  std::size_t used_ = 0;  // fields_ beyond it are room kept from earlier rows
  std::size_t rowBytes_ = 0;
  std::uint64_t sheetBytes_ = 0;
  std::uint64_t row_ = 0;
  std::uint64_t column_ = 0;
};

}  // namespace tovrell
