#pragma once
// Mail merge: a block's text names columns of the data as {Column name}
// ({{ and }} stand for literal braces), and each data row fills them in. A
// document's format does not change for it: a field is text until a merge
// fills it. Every row is checked with the editing rules of the blocks, so a
// merged envelope holds exactly what the window could have made.

#include "Document.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// A template or data the merge cannot use at all, whatever the row.
class EMergeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text split into literal pieces and field names, in order.
struct TFieldPart {
  bool isField = false;
  std::string text;  // the literal text, or the column the field names
};

// Splits `utf8` at its fields. Throws EMergeError for a "{" without its "}"
// or a lone "}".
std::vector<TFieldPart> ParseFields(std::string_view utf8);

// The rows a merge takes, numbered from 1 like the data rows under the
// header: "5-20", "7", "5-" (to the end). Throws EMergeError otherwise.
struct TRowRange {
  std::size_t first = 1;
  std::size_t last = static_cast<std::size_t>(-1);
  bool contains(std::size_t row) const { return row >= first && row <= last; }
};
TRowRange RowRangeNamed(std::string_view text);

class TMailMerge {
 public:
  // Throws EMergeError naming the block for a malformed field or a field
  // that names no column of `columns` (the header row).
  TMailMerge(const TBlocks& blocks, std::vector<std::string> columns);

  // The envelope of data row `row` (its number is for the messages), or
  // the reasons it cannot be merged, each naming the row, the column and the
  // block ("row 3, column "Name", block 2: ..."). A row shorter than the
  // header leaves its last fields empty; one longer may end in empty fields.
  struct TResult {
    // Every block's text as drawn, UTF-8: the merged ones as filled in, the
    // others the template's own.
    std::array<std::string, BlockCount> texts;
    // The template's blocks with each merged text stored, where Windows-1251
    // holds it: the row's document.
    TBlocks blocks;
    std::vector<std::string> errors;
    // Why the row's document cannot be stored, though its envelope can be
    // drawn: a character Windows-1251 lacks.
    std::vector<std::string> storeErrors;
  };
  TResult fill(std::size_t row, const std::vector<std::string>& values) const;

  const std::vector<std::string>& columns() const { return columns_; }
  // True when some block names a field: without one every row is the same.
  bool hasFields() const;

 private:
  struct TBlockTemplate {
    std::vector<TFieldPart> parts;
    std::vector<std::size_t> columnOf;  // per part: the column of a field
  };
  TBlocks blocks_;
  std::vector<std::string> columns_;
  std::vector<TBlockTemplate> templates_;  // blocks 1..10 at 0..9
  std::array<std::string, BlockCount> templateTexts_;  // the blocks' own texts, UTF-8
};

// Why block `block` (1..10) cannot show the merged text `utf8`, empty when it
// can: blocks 1 to 9 take one line, and no block more than 255 characters (a
// line break in block 10 counts two, as the document stores it).
std::string MergedTextRefusal(int block, std::string_view utf8);

}  // namespace tovrell
