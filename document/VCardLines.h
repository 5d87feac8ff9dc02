#pragma once
// A vCard's bytes as its logical lines, read in order: a line break followed
// by a space or a tab continues the line, and so does a quoted-printable
// line ending in "=" (vCard 2.1's soft line break). No more than one line is
// held, and no line longer than MaxLength: a photo in a real export takes a
// megabyte or two, so a longer line is a broken or hostile file, refused
// before it takes that memory.

#include "CsvReader.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tovrell {

class TVCardLines {
 public:
  static constexpr std::size_t MaxLength = std::size_t{8} << 20;

  explicit TVCardLines(TCsvReader::TSource source) : source_(std::move(source)) {}

  // The next logical line into `line`, without its line breaks; false at the
  // end of the data. vCard 2.1 folds at a space it keeps, so `keepFoldSpace`
  // keeps the space or tab that starts a continuation; 3.0 and 4.0 fold
  // anywhere and drop it. Throws EDataError for a line longer than
  // MaxLength and for data in UTF-16.
  bool next(std::string& line, bool keepFoldSpace);
  // The line of the data, from 1, that the last logical line began on.
  std::size_t lineNumber() const { return start_; }

 private:
  bool fill();
  int peek();
  bool appendPhysical(std::string& line);

  TCsvReader::TSource source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool started_ = false;
  std::size_t line_ = 1;   // the physical line the next byte is on
  std::size_t start_ = 0;  // where the last logical line began
};

// Where the value of a line starts: just after its first ":" outside double
// quotes (4.0 may quote a parameter holding a colon). As a line grows while
// it is unfolded, each call reads on from where the last stopped.
class TValueStart {
 public:
  // npos while `line` has no such colon.
  std::size_t in(std::string_view line);

 private:
  std::size_t scanned_ = 0;
  bool quoted_ = false;
};

inline std::size_t ValueStart(std::string_view line) { return TValueStart().in(line); }

// True when the parameters before the value name quoted-printable encoding.
bool NamesQuotedPrintable(std::string_view nameAndParameters);

}  // namespace tovrell
