#pragma once
// A mail merge's data file as the window uses it: opened once to learn its
// columns, then read on in steps of a few rows, so checking a long file never
// holds up the window, and read again from its start whenever an earlier row
// is wanted. No more than one record is held at a time, however long the file.

#include "CsvReader.h"
#include "MailMerge.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovrell {

class TMergeData {
 public:
  // Opens `path` and reads its header row, the columns `blocks`' fields name.
  // Throws EInOutError, ECsvError (also for data without a header row) and
  // EMergeError (a malformed field, a field naming no column).
  TMergeData(std::filesystem::path path, const TBlocks& blocks, TCsvOptions options = {});

  const std::vector<std::string>& columns() const { return merge_.columns(); }

  // Checks up to `rows` more rows; true once every row has been checked.
  // Throws ECsvError for data that cannot be read on.
  bool checkRows(std::size_t rows);
  bool checked() const { return checked_; }
  // The rows checked so far: all of them once checked().
  std::size_t rowCount() const { return rowCount_; }
  std::size_t badRowCount() const { return badRows_.size(); }
  bool isBad(std::size_t row) const;
  // Why rows fail, each naming its row, column and block; the first
  // MaxListedFaults of them when there are more.
  const std::vector<std::string>& faults() const { return faults_; }
  static constexpr std::size_t MaxListedFaults = 1000;

  // Data row `row` (from 1) merged. Reading goes on from the row asked for
  // last, so taking the rows in order reads the file once. Throws ECsvError
  // when the file no longer has that row.
  TMailMerge::TResult row(std::size_t row);

 private:
  TCsvReader open() const;

  std::filesystem::path path_;
  TCsvOptions options_;
  TMailMerge merge_;
  std::optional<TCsvReader> checker_;
  bool checked_ = false;
  std::size_t rowCount_ = 0;
  std::vector<std::size_t> badRows_;  // in order
  std::vector<std::string> faults_;
  std::optional<TCsvReader> cursor_;
  std::size_t cursorRow_ = 0;  // the last row the cursor read
  std::vector<std::string> fields_;
};

}  // namespace tovrell
