#pragma once
// The records of an .xls workbook (BIFF5 and BIFF8), checked before freexl
// reads them. freexl takes much of a file on trust: a sheet's claimed size
// is allocated at once (for each time the size is given), a text's claimed
// length is read past the end of its record, the cell-format table is read
// past its end, a cell given twice leaks the first, a date costs a step for
// each day since 1900, and a sheet that does not give its size is read
// wrongly when it is not the last one. This walks the records as freexl
// walks them, with its record buffer, and refuses every such workbook with
// the place named, so that freexl only ever sees one it reads safely.
//
// On the way it gathers what freexl does not read as a spreadsheet shows
// it: freexl knows neither formulas nor number formats, reads an error as
// its code and a truth value as a number.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrell {

struct TBiffSheet {
  std::string name;        // as far as this check can decode it, for its messages
  bool worksheet = false;  // rather than a chart, a macro sheet or a module
  // The cells freexl would read otherwise than a spreadsheet shows them,
  // with the text shown: a formula's last result, an error, a truth value,
  // a number under a format of its own. By BiffCellKey(row, column).
  std::unordered_map<std::uint32_t, std::string> shownCells;
};

inline std::uint32_t BiffCellKey(std::uint16_t row, std::uint16_t column) {
  return std::uint32_t{row} << 16 | column;
}

// The cells a workbook may ask freexl to hold, all its sheets together.
inline constexpr std::uint64_t MaxBiffCells = 4'194'304;
// The days a workbook's dates may add up to, each of which is a step of
// freexl's counting: about six seconds' worth.
inline constexpr std::uint64_t MaxBiffDateDays = 10'000'000'000;

// Checks the workbook stream `stream` and answers its sheets in order.
// Throws EDataError ("sheet "Sheet1", cell B7: ...").
std::vector<TBiffSheet> CheckBiffStream(std::string_view stream);

// A cell's name as the spreadsheet shows it: "B7" for row 6, column 1.
std::string CellName(std::uint32_t row, std::uint32_t column);

}  // namespace tovrell
