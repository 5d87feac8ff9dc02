#pragma once
// Mail-merge data as spreadsheets write it: quoted fields may hold
// separators, doubled quotes and line breaks; the file is UTF-8 (with or
// without a byte-order mark) or Windows-1251; the separator is a comma, a
// semicolon (what a Russian-locale spreadsheet writes) or a tab. Records are
// read one at a time, so a file of any length takes the same memory.

#include "DataError.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

enum class TCsvEncoding { Detect, Utf8, Windows1251 };

struct TCsvOptions {
  char separator = 0;  // 0: the one of ',' ';' '\t' the first record uses most
  TCsvEncoding encoding = TCsvEncoding::Detect;
};

// Data that cannot be read as CSV, with the line it is on.
class ECsvError : public EDataError {
 public:
  using EDataError::EDataError;
};

// "utf-8", "windows-1251" (or "cp1251"), in any case; throws ECsvError otherwise.
TCsvEncoding CsvEncodingNamed(std::string_view name);

class TCsvReader {
 public:
  // Fills `buffer` with up to `size` bytes, answering how many; 0 at the end.
  using TSource = std::function<std::size_t(char* buffer, std::size_t size)>;

  // Reads the start of the data to settle the encoding and the separator.
  // The encoding is UTF-8 after a byte-order mark, and otherwise UTF-8 when
  // that start is well-formed UTF-8, Windows-1251 when it is not.
  TCsvReader(TSource source, TCsvOptions options);

  // The next record's fields as UTF-8, false at the end of the data. Empty
  // lines between records are no records. Throws ECsvError for a quoted
  // field that never ends, or bytes that are not UTF-8 in a UTF-8 file.
  bool next(std::vector<std::string>& fields);

  char separator() const { return separator_; }
  TCsvEncoding encoding() const { return encoding_; }
  // The line of the data the last record started on, from 1.
  std::size_t recordLine() const { return recordLine_; }

 private:
  bool fill();
  int peek();
  int get();

  TSource source_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  char separator_ = ',';
  TCsvEncoding encoding_ = TCsvEncoding::Utf8;
  std::size_t line_ = 1;
  std::size_t recordLine_ = 0;
};

// The reader over a string held in memory (tests, fuzzing).
TCsvReader::TSource CsvSourceOf(std::string_view data);

}  // namespace tovrell
