#include "MergeData.h"

#include "OsFile.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace tovrell {

namespace {

std::vector<std::string> HeaderOf(TCsvReader& reader) {
  std::vector<std::string> header;
  if (!reader.next(header)) throw ECsvError("no header row naming the columns");
  return header;
}

}  // namespace

TMergeData::TMergeData(std::filesystem::path path, const TBlocks& blocks, TCsvOptions options)
    : path_(std::move(path)), options_(options), merge_([&] {
        TCsvReader reader = open();
        // The first read settles the encoding and the separator for the reads after it.
        options_.encoding = reader.encoding();
        options_.separator = reader.separator();
        return TMailMerge(blocks, HeaderOf(reader));
      }()) {}

TCsvReader TMergeData::open() const {
  auto file = std::make_shared<TOsFile>(TOsFile::OpenForReading(path_));
  return TCsvReader([file](char* buffer, std::size_t size) { return file->read(buffer, size); }, options_);
}

bool TMergeData::checkRows(std::size_t rows) {
  if (checked_) return true;
  if (!checker_) {
    checker_.emplace(open());
    HeaderOf(*checker_);
  }
  std::vector<std::string> fields;
  for (std::size_t n = 0; n < rows; ++n) {
    if (!checker_->next(fields)) {
      checked_ = true;
      checker_.reset();
      return true;
    }
    const TMailMerge::TResult result = merge_.fill(++rowCount_, fields);
    if (result.errors.empty()) continue;
    badRows_.push_back(rowCount_);
    for (const std::string& fault : result.errors)
      if (faults_.size() < MaxListedFaults) faults_.push_back(fault);
  }
  return false;
}

bool TMergeData::isBad(std::size_t row) const {
  return std::binary_search(badRows_.begin(), badRows_.end(), row);
}

TMailMerge::TResult TMergeData::row(std::size_t row) {
  if (!cursor_ || row < cursorRow_) {
    cursor_.emplace(open());
    HeaderOf(*cursor_);
    cursorRow_ = 0;
  }
  while (cursorRow_ < row) {
    if (!cursor_->next(fields_)) {
      cursor_.reset();
      throw ECsvError("the data has no row " + std::to_string(row) + " now: it changed since it was read");
    }
    ++cursorRow_;
  }
  return merge_.fill(row, fields_);
}

}  // namespace tovrell
