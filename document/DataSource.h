#pragma once
// Mail-merge data of every kind people keep addresses in (CSV and TSV,
// contacts as vCard, spreadsheets) behind one row interface: the first row
// names the columns, each row after it is one envelope's values as UTF-8.
// Every reader streams, so the data may be of any length; the kind of data
// is told by its content, then by its file name's extension.

#include "CsvReader.h"
#include "DataError.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

enum class TDataFormat { Detect, Csv, VCard, OpenDocument, OfficeOpenXml, LegacyExcel };

struct TDataOptions {
  TDataFormat format = TDataFormat::Detect;
  TCsvOptions csv;    // CSV and TSV only
  std::string sheet;  // spreadsheets only: the sheet by its name; empty for the first
};

// One read of the data: a file, or bytes held in memory (the standard input).
struct TDataLocation {
  std::filesystem::path file;                // when the data is a file
  std::shared_ptr<const std::string> bytes;  // otherwise

  // The data from its start, read in order. Throws EInOutError when the
  // file cannot be opened.
  TCsvReader::TSource stream() const;
  // The file name's extension in lower case without its dot ("csv"), empty
  // for data held in memory.
  std::string extension() const;
};

// Starts a new read of the data from its beginning.
using TDataOpener = std::function<TDataLocation()>;
// The file at `path`, opened anew for each read; a pipe or a device, which
// reads once only, is read whole at the first read and held in memory.
TDataOpener DataFileAt(std::filesystem::path path);
// Data that can be read only once (the standard input), held in memory.
TDataOpener DataHeldInMemory(std::string data);

class TRowReader {
 public:
  virtual ~TRowReader() = default;
  // The next row's values as UTF-8, the header row naming the columns
  // first; false at the end of the data. Throws EDataError naming the
  // place for data that cannot be read on.
  virtual bool next(std::vector<std::string>& fields) = 0;
  // The options that make a later read of the same data read it as this
  // one does: its format, and what was detected (the CSV's encoding and
  // separator, the sheet).
  virtual TDataOptions settled() const = 0;
};

// The kind of data at `location`: by what its first bytes are, then by the
// extension. Throws EInOutError when the file cannot be opened.
TDataFormat DataFormatOf(const TDataLocation& location);

// A reader of the rows at `location`, as `options` say to read it (the
// format detected where it says Detect). Throws EInOutError and EDataError.
std::unique_ptr<TRowReader> OpenRows(const TDataLocation& location, const TDataOptions& options = {});

// The sheets of a spreadsheet in their order, empty for data of any other
// kind. Throws EInOutError and EDataError.
std::vector<std::string> SheetNames(const TDataLocation& location);

}  // namespace tovrell
