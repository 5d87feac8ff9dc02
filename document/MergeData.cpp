/*
 * Runs a merge over data that is read from its start more than once, through two independent
 * readers: checker_ moves forward in checkRows(), which records the bad and unstorable rows, and
 * cursor_ serves row() and output(). The constructor reads the header first and fixes the options
 * and columns both readers depend on. Rows are not kept; output() merges a row afresh and holds it
 * against what the check recorded.
 */
#include "MergeData.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace tovrell {

namespace {

std::vector<std::string> HeaderOf(TRowReader& reader) {
  std::vector<std::string> header;
  if (!reader.next(header)) throw EDataError("no header row naming the columns");
  return header;
}

}  // namespace

// merge_ is built by a lambda that uses data_ and overwrites options_, so both must stay declared
// before it in the class.
TMergeData::TMergeData(TDataOpener data, const TBlocks& blocks, TDataOptions options, TRowRange range,
                       bool storesDocuments)
    : data_(std::move(data)), options_(std::move(options)), range_(range), merge_([&] {
        const std::unique_ptr<TRowReader> reader = OpenRows(data_(), options_);
        // The first read settles the format (and a CSV's encoding and
        // separator) for the reads after it.
        options_ = reader->settled();
        return TMailMerge(blocks, HeaderOf(*reader));
      }()),
      storesDocuments_(storesDocuments) {}

std::unique_ptr<TRowReader> TMergeData::openAfterHeader() const {
  std::unique_ptr<TRowReader> reader = OpenRows(data_(), options_);
  if (HeaderOf(*reader) != merge_.columns())
    throw EDataError("the data changed since it was read: its header row is not the same");
  return reader;
}

bool TMergeData::checkRows(std::size_t rows) {
  if (checked_) return true;
  if (!checker_) checker_ = openAfterHeader();
  std::vector<std::string> fields;
  for (std::size_t n = 0; n < rows; ++n) {
    // The end shows only on the read after the last row: with 10 rows, checkRows(10) returns false
    // and the next call true. Past the range's last row nothing more is read.
    if (rowCount_ >= range_.last || !checker_->next(fields)) {
      checked_ = true;
      checker_.reset();
      return true;
    }
    if (!range_.contains(++rowCount_)) continue;
    const TMailMerge::TResult result = merge_.fill(rowCount_, fields);
    if (!result.errors.empty()) {
      badRows_.push_back(rowCount_);
      faultCount_ += result.errors.size();
      for (const std::string& fault : result.errors)
        if (faults_.size() < MaxListedFaults) faults_.push_back(fault);
    } else if (storesDocuments_ && !result.storeErrors.empty()) {
      // Only rows that merge get here, so these are a subset of the good rows, as
      // storableRowCount() needs for its subtraction.
      unstorableRows_.push_back(rowCount_);
      storeFaultCount_ += result.storeErrors.size();
      for (const std::string& fault : result.storeErrors)
        if (storeFaults_.size() < MaxListedFaults) storeFaults_.push_back(fault);
    }
  }
  return false;
}

// For a range from row 5, with 12 rows read and 2 bad, this is 12 - 4 - 2 = 6. The comparison
// keeps the unsigned subtraction from wrapping before the range is reached.
std::size_t TMergeData::goodRowCount() const {
  const std::size_t before = range_.first - 1;
  return rowCount_ > before ? rowCount_ - before - badRows_.size() : 0;
}

bool TMergeData::isBad(std::size_t row) const {
  return std::binary_search(badRows_.begin(), badRows_.end(), row);
}

bool TMergeData::canStore(std::size_t row) const {
  return !std::binary_search(unstorableRows_.begin(), unstorableRows_.end(), row);
}

// Asking again for the row last read reads nothing, as fields_ still holds it. An earlier row
// starts over from the header.
TMailMerge::TResult TMergeData::row(std::size_t row) {
  if (!cursor_ || row < cursorRow_) {
    cursor_.reset();
    cursor_ = openAfterHeader();
    cursorRow_ = 0;
  }
  while (cursorRow_ < row) {
    if (!cursor_->next(fields_)) {
      cursor_.reset();
      throw EDataError("the data has no row " + std::to_string(row) + " now: it changed since it was read");
    }
    ++cursorRow_;
  }
  return merge_.fill(row, fields_);
}

std::size_t TMergeData::nextGoodRow(std::size_t after) const {
  for (std::size_t row = std::max(after + 1, range_.first); row <= rowCount_ && range_.contains(row); ++row)
    if (!isBad(row)) return row;
  return 0;
}

TMailMerge::TResult TMergeData::output(std::size_t row) {
  TMailMerge::TResult merged = this->row(row);
  if (!merged.errors.empty())
    throw EMergeError("the data changed since it was checked: " + merged.errors.front());
  // A row already recorded as unstorable passes; only one that could be stored and now cannot is
  // an error.
  if (storesDocuments_ && canStore(row) && !merged.storeErrors.empty())
    throw EMergeError("the data changed since it was checked: " + merged.storeErrors.front());
  return merged;
}

}  // namespace tovrell
