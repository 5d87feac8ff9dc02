#pragma once
// A mail merge's data, as both the window and the command line run it:
// opened once to learn its columns, checked in steps of a few rows (so a long
// file never holds up the window), then read again from its start for the
// output. The format, and the encoding and separator of a CSV, found by the
// first read hold for every later one, and each row is checked again as it is put out, so data
// that changed between the two reads is an error, never a page with a
// "{Column}" left in it. No more than one record is held at a time, however
// long the file, and no more than MaxListedFaults reasons.

#include "DataSource.h"
#include "MailMerge.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tovrell {

class TMergeData {
 public:
  // Opens the data and reads its header row, the columns `blocks`' fields
  // name. Only rows in `range` are checked and put out. With
  // `storesDocuments` each row's document is checked too (see
  // storeFaults()). Throws EInOutError, EDataError (also for data without a
  // header row) and EMergeError (a malformed field, a field naming no column).
  TMergeData(TDataOpener data, const TBlocks& blocks, TDataOptions options = {}, TRowRange range = {},
             bool storesDocuments = false);
  TMergeData(std::filesystem::path path, const TBlocks& blocks, TDataOptions options = {})
      : TMergeData(DataFileAt(std::move(path)), blocks, std::move(options)) {}

  const std::vector<std::string>& columns() const { return merge_.columns(); }
  // How every read after the first reads the data.
  const TDataOptions& options() const { return options_; }

  // Checks up to `rows` more rows; true once every row has been checked.
  // Throws EDataError for data that cannot be read on.
  bool checkRows(std::size_t rows);
  bool checked() const { return checked_; }
  // The number of the last row checked so far: of the last row there is (or
  // the range's last) once checked().
  std::size_t rowCount() const { return rowCount_; }
  std::size_t badRowCount() const { return badRows_.size(); }
  // The rows of the range that merge, among those checked.
  std::size_t goodRowCount() const;
  bool isBad(std::size_t row) const;
  // Why rows fail, each naming its row, column and block: the first
  // MaxListedFaults of them, of faultCount() in all.
  const std::vector<std::string>& faults() const { return faults_; }
  std::size_t faultCount() const { return faultCount_; }
  static constexpr std::size_t MaxListedFaults = 1000;
  // Where documents are stored: why good rows' documents cannot be (a
  // character Windows-1251 lacks), listed as faults() are. Such a row is
  // still drawn; only its document is left out.
  const std::vector<std::string>& storeFaults() const { return storeFaults_; }
  std::size_t storeFaultCount() const { return storeFaultCount_; }
  bool canStore(std::size_t row) const;
  // The good rows whose documents can be stored.
  std::size_t storableRowCount() const { return goodRowCount() - unstorableRows_.size(); }

  // Data row `row` (from 1) merged, good or bad, for showing. Reading goes
  // on from the row asked for last, so taking the rows in order reads the
  // data once. Throws EDataError when the data no longer has that row or its
  // header changed.
  TMailMerge::TResult row(std::size_t row);

  // The next row after `after` that is in the range and checked good, or 0
  // when there is none.
  std::size_t nextGoodRow(std::size_t after) const;
  // Good row `row` merged for output. Throws EMergeError naming the row when
  // it no longer merges, or its document can no longer be stored where it
  // could (the data changed since it was checked).
  TMailMerge::TResult output(std::size_t row);

 private:
  std::unique_ptr<TRowReader> openAfterHeader() const;

  TDataOpener data_;
  TDataOptions options_;
  TRowRange range_;
  TMailMerge merge_;
  std::unique_ptr<TRowReader> checker_;
  bool checked_ = false;
  std::size_t rowCount_ = 0;
  std::vector<std::size_t> badRows_;  // in order
  std::vector<std::string> faults_;
  std::size_t faultCount_ = 0;
  bool storesDocuments_ = false;
  std::vector<std::size_t> unstorableRows_;  // in order
  std::vector<std::string> storeFaults_;
  std::size_t storeFaultCount_ = 0;
  std::unique_ptr<TRowReader> cursor_;
  std::size_t cursorRow_ = 0;  // the last row the cursor read
  std::vector<std::string> fields_;
};

}  // namespace tovrell
