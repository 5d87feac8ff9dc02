/*
 * Builds a sheet's rows one at a time: begin, then moveTo and add for the cells from left to
 * right, then take. The limits are checked before the strings grow, so a cell repeated too often
 * is refused before it takes memory.
 */
#include "SheetRows.h"

#include <algorithm>
#include <cstdint>

namespace tovrell {

std::string ColumnName(std::uint64_t index) {
  std::string name;
  // There is no zero digit, hence the n - 1: index 27 starts as n = 28, gives "B" and leaves n =
  // 1, which puts "A" before it: "AB".
  for (std::uint64_t n = index + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

void TSheetRows::begin(std::uint64_t row) {
  row_ = row;
  column_ = 0;
  used_ = 0;
  rowBytes_ = 0;
}

void TSheetRows::moveTo(std::uint64_t column) {
  if (column < column_) fail("the cell comes after one to its right");
  column_ = column;
}

void TSheetRows::add(std::string_view text, std::uint64_t count) {
  if (text.empty()) {
    // Empty cells are only a count, however many there are.
    column_ = count > UINT64_MAX - column_ ? UINT64_MAX : column_ + count;
    return;
  }
  if (column_ >= MaxColumns || count > MaxColumns - column_)
    fail("a cell beyond the last column a spreadsheet has (" + ColumnName(MaxColumns - 1) + ")");
  checkCellSize(text.size());
  if (text.size() * count > MaxRowBytes - rowBytes_)
    fail("the row's text is longer than " + std::to_string(MaxRowBytes >> 20) + " MiB", false);
  rowBytes_ += text.size() * count;
  const std::size_t at = static_cast<std::size_t>(column_);
  const std::size_t after = at + static_cast<std::size_t>(count);
  if (fields_.size() < after) fields_.resize(after);
  // Skipped cells may still hold text from a row that used these strings before.
  for (std::size_t i = used_; i < at; ++i) fields_[i].clear();
  for (std::size_t i = at; i < after; ++i) fields_[i].assign(text);
  used_ = after;
  column_ += count;
}

void TSheetRows::take(std::vector<std::string>& fields, std::uint64_t times) {
  // A row counts as at least one byte, which also keeps the division below from dividing by zero.
  const std::uint64_t bytes = std::max<std::uint64_t>(rowBytes_, 1);
  if (times > (MaxSheetBytes - sheetBytes_) / bytes)
    fail("the sheet's rows hold more than " + std::to_string(MaxSheetBytes >> 30) + " GiB of text", false);
  sheetBytes_ += bytes * times;
  fields_.resize(used_);
  fields.swap(fields_);
  used_ = 0;
}

void TSheetRows::fail(std::string_view what, bool atColumn) const {
  std::string place = "sheet \"" + sheet_ + "\", row " + std::to_string(row_);
  if (atColumn) place += ", column " + ColumnName(std::min(column_, MaxColumns));
  throw EDataError(place + ": " + std::string(what));
}

void TSheetRows::checkCellSize(std::size_t bytes) const {
  if (bytes > MaxCellBytes)
    fail("the cell's text is longer than " + std::to_string(MaxCellBytes >> 20) + " MiB");
}

}  // namespace tovrell
