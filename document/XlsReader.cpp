/*
 * Reads the rows and sheet names of an .xls workbook through freexl, with checks of its own before
 * it. OpenBook gets the bytes, takes the workbook stream out of its container, checks it, writes
 * it into a new container in a private file and lets freexl open that. TXlsRows then walks one
 * worksheet, preferring the cell texts the check collected to freexl's values. Listing the sheet
 * names goes through the same full opening, so it fails on the same workbooks as reading does.
 */
#include "XlsReader.h"

#include "BiffCheck.h"
#include "CompoundFile.h"
#include "Errors.h"
#include "OsFile.h"

#include <freexl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>

namespace tovrell {

namespace {

// freexl holds the whole workbook in memory, and so does this reader.
constexpr std::size_t MaxXlsBytes = std::size_t{256} << 20;

// Bytes already in memory are shared, not copied; otherwise the file is read in pieces of 1 MB.
std::shared_ptr<const std::string> BytesOf(const TDataLocation& location) {
  const auto tooLarge = [] {
    throw EDataError("the workbook is larger than " + std::to_string(MaxXlsBytes >> 20) +
                     " MB, more than this reader takes");
  };
  if (location.bytes) {
    if (location.bytes->size() > MaxXlsBytes) tooLarge();
    return location.bytes;
  }
  TOsFile file = TOsFile::OpenForReading(location.file);
  auto bytes = std::make_shared<std::string>();
  constexpr std::size_t Chunk = std::size_t{1} << 20;
  for (;;) {
    const std::size_t had = bytes->size();
    bytes->resize(had + Chunk);
    const std::size_t got = file.read(bytes->data() + had, Chunk);
    bytes->resize(had + got);
    // Tested after each piece, so a huge file is given up at most one piece past the limit.
    if (bytes->size() > MaxXlsBytes) tooLarge();
    // A short read is taken as the end. A file of exactly 2 MB therefore needs a third read, which
    // gets 0 bytes.
    if (got < Chunk) return bytes;
  }
}

// The workbook's records, out of their container.
std::string WorkbookStreamOf(std::string_view bytes) {
  if (!bytes.starts_with(CompoundFileSignature))
    throw EDataError("not an Excel workbook of the 95 to 2003 versions");
  const TCompoundFile file(bytes);
  // A password-protected .xlsx is also a compound file, with these streams in place of a workbook,
  // so it gets a message of its own.
  if (file.has("EncryptedPackage") || file.has("EncryptionInfo"))
    throw EDataError("the workbook is encrypted with a password; save it without one to read it");
  // Excel 97 to 2003 names the stream "Workbook", Excel 5 and 95 "Book". The newer one is taken
  // where a file has both.
  for (const std::string_view name : {"Workbook", "Book"})
    if (std::optional<std::string> stream = file.stream(name)) return std::move(*stream);
  throw EDataError("the file holds no workbook (it is an Office file of another kind)");
}

// Only the reason; the cell reader puts the sheet and the cell before it.
std::string FreexlFailure(int code) {
  switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY: return "there is not enough memory to read the workbook";
    case FREEXL_BIFF_INVALID_BOF: return "the workbook's records are broken";
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX: return "the workbook's table of shared texts is broken";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND: return "the file holds no workbook";
    case FREEXL_INVALID_CHARACTER: return "a text of the workbook is not valid in its character set";
    case FREEXL_UNSUPPORTED_CHARSET: return "the workbook's character set is not known to this reader";
    case FREEXL_ILLEGAL_CELL_ROW_COL: return "a cell of the workbook lies outside its sheet";
    case FREEXL_ILLEGAL_RK_VALUE: return "a number of the workbook is malformed";
    case FREEXL_CRAFTED_FILE: return "the workbook is malformed (an empty text, or a text past its record)";
    default: return "the workbook cannot be read (freexl's error " + std::to_string(code) + ")";
  }
}

// A private temporary file with the container freexl reads, which it opens
// by name: the name is the descriptor's under /proc, so the file has none of
// its own and nothing is left behind, even by a program that is killed.
// Where /proc is missing, a private file with a name of its own, removed
// again at the end.
class TPrivateCopy {
 public:
  explicit TPrivateCopy(std::string_view stream) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    file_ = TOsFile::CreateTemporary(folder);
    // With descriptor 5 this is "/proc/self/fd/5". Such a path works only while file_ is open, so
    // this object must outlive the opening by freexl.
    path_ = "/proc/self/fd/" + std::to_string(file_.handle());
    if (::access(path_.c_str(), R_OK) != 0) {
      std::random_device random;
      // An attempt that creates no file is followed by another random name, up to 100 times.
      // Success replaces the nameless file in file_.
      for (int attempt = 0; attempt < 100 && !named_; ++attempt) {
        path_ = folder / ("tovrell-xls-" + std::to_string(random()));
        if (std::optional<TOsFile> file = TOsFile::CreateNew(path_, true)) {
          file_ = std::move(*file);
          named_ = true;
        }
      }
      if (!named_) throw EInOutError(TIoError::AccessDenied, EEXIST);
    }
    // The destructor does not run when a constructor throws, so a named file has to be removed
    // here.
    try {
      WriteCompoundFile("Workbook", stream,
                        [this](std::string_view piece) { file_.write(piece.data(), piece.size()); });
    } catch (...) {
      removeName();
      throw;
    }
  }
  // A copy would remove the same name a second time.
  TPrivateCopy(const TPrivateCopy&) = delete;
  TPrivateCopy& operator=(const TPrivateCopy&) = delete;
  ~TPrivateCopy() { removeName(); }

  const std::filesystem::path& path() const { return path_; }

 private:
  void removeName() {
    if (named_) ::unlink(path_.c_str());
    named_ = false;
  }

  TOsFile file_;
  std::filesystem::path path_;
  bool named_ = false;
};

// Owns the freexl handle and closes it once.
class TFreexlBook {
 public:
  explicit TFreexlBook(const std::filesystem::path& path) {
    const int opened = freexl_open(path.c_str(), &handle_);
    // freexl answers a record it cannot read with success but no workbook.
    if (opened != FREEXL_OK || !handle_) {
      // A failed opening may still leave a handle, and the destructor will not run after the throw
      // below.
      if (handle_) freexl_close(handle_);
      handle_ = nullptr;
      throw EDataError(opened != FREEXL_OK ? FreexlFailure(opened) : "a record of the workbook is malformed");
    }
  }
  TFreexlBook(const TFreexlBook&) = delete;
  TFreexlBook& operator=(const TFreexlBook&) = delete;
  ~TFreexlBook() {
    if (handle_) freexl_close(handle_);
  }

  const void* handle() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

// A workbook opened: checked, copied and read by freexl.
struct TOpenedBook {
  // One entry for each sheet of any kind, by freexl's index, while names and index list worksheets
  // only and run in parallel. With a chart between two worksheets, checked has 3 entries, names
  // has 2 and index is {0, 2}.
  std::vector<TBiffSheet> checked;
  std::unique_ptr<TFreexlBook> book;
  std::vector<std::string> names;     // of its worksheets
  std::vector<unsigned short> index;  // freexl's index of each
};

TOpenedBook OpenBook(const TDataLocation& location) {
  const std::shared_ptr<const std::string> bytes = BytesOf(location);
  TOpenedBook opened;
  // Lives until the function returns, past the opening of the book. The book can outlast it
  // because freexl then has the workbook in memory.
  std::optional<TPrivateCopy> copy;
  {
    // The records as freexl will see them, padded as their container pads
    // them: bytes after the last whole record are read on into the zeros.
    std::string stream = WorkbookStreamOf(*bytes);
    if (stream.size() < CompoundStreamMinimum) stream.resize(CompoundStreamMinimum, '\0');
    // The check comes before freexl gets to see the records, and runs on the same padded bytes
    // that are written to the copy.
    opened.checked = CheckBiffStream(stream);
    // The stream is freed at the end of this block, before freexl loads its own copy of the
    // workbook.
    copy.emplace(stream);
  }
  opened.book = std::make_unique<TFreexlBook>(copy->path());
  unsigned int count = 0;
  freexl_get_info(opened.book->handle(), FREEXL_BIFF_SHEET_COUNT, &count);
  // Below, freexl's sheet index is used on checked as well, which holds only if both found the
  // same number of sheets.
  if (count != opened.checked.size()) throw EDataError("the workbook's list of sheets is broken");
  for (unsigned short i = 0; i < count; ++i) {
    if (!opened.checked[i].worksheet) continue;
    const char* name = nullptr;
    if (freexl_get_worksheet_name(opened.book->handle(), i, &name) != FREEXL_OK || !name)
      throw EDataError("the workbook's list of sheets is broken");
    opened.names.emplace_back(name);
    opened.index.push_back(i);
  }
  return opened;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Gives the rows of one worksheet. `sheet` counts among the worksheets, and index turns it into
// freexl's number. opened_ is declared first because name_ and shown_ are initialised from it, and
// shown_ points into its checked sheets, which must not change afterwards.
class TXlsRows final : public TRowReader {
 public:
  TXlsRows(TOpenedBook opened, std::size_t sheet)
      : opened_(std::move(opened)),
        name_(opened_.names[sheet]),
        shown_(&opened_.checked[opened_.index[sheet]].shownCells) {
    const void* book = opened_.book->handle();
    // freexl answers dimensions and cell values for the active sheet, so it must be selected
    // before either is asked for.
    if (freexl_select_active_worksheet(book, opened_.index[sheet]) != FREEXL_OK ||
        freexl_worksheet_dimensions(book, &rows_, &columns_) != FREEXL_OK)
      throw EDataError("sheet " + Quoted(name_) + ": it cannot be read");
  }

  // Empty cells at the end of a row are dropped and rows with nothing left are skipped. Cells "a",
  // "", "b", "" give three fields, so rows can differ in length.
  bool next(std::vector<std::string>& fields) override {
    while (row_ < rows_) {
      fields.clear();
      for (unsigned short column = 0; column < columns_; ++column) fields.push_back(cell(row_, column));
      ++row_;
      while (!fields.empty() && fields.back().empty()) fields.pop_back();
      if (!fields.empty()) return true;
    }
    return false;
  }

  TDataOptions settled() const override {
    // Names the sheet really read, also when the options left the choice open.
    TDataOptions options;
    options.format = TDataFormat::LegacyExcel;
    options.sheet = name_;
    return options;
  }

 private:
  // The cell as the check saw a spreadsheet would show it, else as freexl
  // gives it.
  std::string cell(unsigned int row, unsigned short column) const {
    // The key holds a 16-bit row, so a row above 65535 would be cut to the number of another one;
    // such rows go to freexl directly.
    if (row <= 0xFFFF)
      if (const auto shown = shown_->find(BiffCellKey(static_cast<std::uint16_t>(row), column));
          shown != shown_->end())
        return shown->second;
    FreeXL_CellValue value{};
    const int got = freexl_get_cell_value(opened_.book->handle(), row, column, &value);
    if (got != FREEXL_OK)
      throw EDataError("sheet " + Quoted(name_) + ", cell " + CellName(row, column) + ": " +
                       FreexlFailure(got));
    // freexl gives dates and times as text already. An empty cell falls to the default and becomes
    // an empty field.
    switch (value.type) {
      case FREEXL_CELL_INT: return std::to_string(value.value.int_value);
      case FREEXL_CELL_DOUBLE: return XlsNumberText(value.value.double_value);
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME: return value.value.text_value ? value.value.text_value : "";
      default: return {};
    }
  }

  TOpenedBook opened_;
  std::string name_;
  const std::unordered_map<std::uint32_t, std::string>* shown_;
  unsigned int rows_ = 0;
  unsigned short columns_ = 0;
  unsigned int row_ = 0;
};

}  // namespace

std::unique_ptr<TRowReader> OpenXlsRows(const TDataLocation& location, const TDataOptions& options) {
  TOpenedBook opened = OpenBook(location);
  if (opened.names.empty()) throw EDataError("the workbook has no worksheet");
  // Without a name the first worksheet is read. A given name must match exactly, including case,
  // and a miss lists the names there are.
  std::size_t sheet = 0;
  if (!options.sheet.empty()) {
    const auto found = std::find(opened.names.begin(), opened.names.end(), options.sheet);
    if (found == opened.names.end()) {
      std::string known;
      for (const std::string& name : opened.names) known += (known.empty() ? "" : ", ") + Quoted(name);
      throw EDataError("the workbook has no sheet " + Quoted(options.sheet) + "; its sheets are " + known);
    }
    sheet = static_cast<std::size_t>(found - opened.names.begin());
  }
  return std::make_unique<TXlsRows>(std::move(opened), sheet);
}

std::vector<std::string> XlsSheetNames(const TDataLocation& location) { return OpenBook(location).names; }

// Writes a number with as few digits as give the same double back, at most 15 of them.
std::string XlsNumberText(double value) {
  if (!std::isfinite(value)) return "#NUM!";
  // Catches negative zero too, which would otherwise keep its sign in some formats.
  if (value == 0) return "0";
  char buffer[64];
  std::to_chars_result written{};
  // Whole numbers below 1e15 are written out in full, and fit a long long. The general format
  // below would turn 1000000 into "1e+06".
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
  } else {
    // 0.25 fails with one digit and stops at two. The sum 0.1 + 0.2 does not come back even with
    // 15 digits, so the last attempt stands and gives "0.3".
    for (int precision = 1; precision <= 15; ++precision) {
      written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
      double back = 0;
      std::from_chars(buffer, written.ptr, back);
      if (back == value) break;
    }
  }
  std::string text(buffer, written.ptr);
  // The exponent gets a capital, as spreadsheets show it: 1e+20 becomes "1E+20".
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

}  // namespace tovrell
