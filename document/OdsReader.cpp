/*
 * Reads one sheet of an OpenDocument spreadsheet row by row, or just lists its sheets, without
 * holding the whole sheet in memory. The XML stream drives a handler that tracks where it is by
 * element depth and gathers the cells of the chosen table. When a row with content closes, the
 * handler marks it ready and pauses the stream; the row reader takes it, clears the mark and
 * parses on at the next call. A row stored once with a repeat count is handed out that many times.
 */
#include "OdsReader.h"

#include "SheetRows.h"
#include "XmlStream.h"
#include "ZipArchive.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace tovrell {

namespace {

// Elements and attributes are matched by these namespace names, not by prefixes such as "table:",
// which a document may choose freely.
constexpr std::string_view Office = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view Table = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view Text = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view Draw = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view Manifest = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

std::string Quoted(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  return list;
}

// An encrypted package keeps its parts' XML encrypted; the manifest says so.
class TManifest final : public TXmlHandler {
 public:
  bool encrypted = false;
  void start(const TXmlName& name, const TXmlAttributes&) override {
    // One encrypted entry is enough to refuse the whole package, so this is not reset.
    if (name.is(Manifest, "encryption-data")) encrypted = true;
  }
  void end(const TXmlName&) override {}
};

// content.xml: the names of its tables, and the rows of the one wanted.
class TOdsContent final : public TXmlHandler {
 public:
  // `namesOnly`: only the tables' names are wanted.
  TOdsContent(std::string wanted, bool namesOnly) : wanted_(std::move(wanted)), namesOnly_(namesOnly) {}
  // The stream is built with its handler, so the handler can learn of the stream only afterwards.
  // Call this before the first parse, as start pauses through the pointer.
  void attach(TXmlStream& stream) { stream_ = &stream; }

  void start(const TXmlName& name, const TXmlAttributes& attributes) override;
  void end(const TXmlName& name) override;
  void text(std::string_view text) override;

  const std::vector<std::string>& names() const { return names_; }
  // The table chosen, once its start has been read.
  const std::optional<std::string>& chosen() const { return chosen_; }
  // A row is ready to take, repeated this many times; 0 for none.
  std::uint64_t ready() const { return ready_; }
  // Call this once per row taken; while ready_ is set, the reader would not parse on.
  void taken() { ready_ = 0; }
  TSheetRows& rows() { return rows_; }

 private:
  void startOutsideCells(const TXmlName& name, const TXmlAttributes& attributes);
  std::uint64_t count(const TXmlAttributes& attributes, std::string_view name);
  void addText(std::string_view text);
  void endCell();

  std::string wanted_;
  bool namesOnly_ = false;
  TXmlStream* stream_ = nullptr;
  std::vector<std::string> names_;
  std::optional<std::string> chosen_;
  TSheetRows rows_{""};

  // Raised by start and lowered by end for every element, ignored ones too, or the depths noted
  // below would no longer match. It is at least 1 inside an element, so a field at 0 matches no
  // closing one.
  std::size_t depth_ = 0;
  std::size_t spreadsheet_ = 0;  // the depths the elements being read opened at, 0 outside them
  std::size_t table_ = 0;
  std::size_t row_ = 0;
  std::size_t cell_ = 0;
  std::size_t paragraph_ = 0;
  std::size_t skipped_ = 0;  // a cell's comment, a shape, a note
  bool reading_ = false;     // the table is the chosen one
  bool tableEnded_ = false;
  bool covered_ = false;
  std::uint64_t nextRow_ = 1;
  std::uint64_t rowRepeat_ = 1;
  std::uint64_t cellRepeat_ = 1;
  std::uint64_t ready_ = 0;
  std::size_t paragraphs_ = 0;
  bool space_ = false;  // the text so far ends in a space, which swallows the white space after it
  std::string text_;
  std::string value_;  // the cell's value, for a cell without paragraphs
};

// A repeat count, 1 where the attribute is absent. "0", "-3" and "2x" are reported as errors,
// while a number too large for 64 bits becomes UINT64_MAX and is left to the limits on rows and
// cells.
std::uint64_t TOdsContent::count(const TXmlAttributes& attributes, std::string_view name) {
  const char* value = attributes.find(Table, name);
  if (!value) return 1;
  const std::string_view s(value);
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (error == std::errc::result_out_of_range) return UINT64_MAX;
  if (error != std::errc() || end != s.data() + s.size() || n == 0)
    rows_.fail("table:" + std::string(name) + " is not a count (\"" + std::string(s) + "\")");
  return n;
}

void TOdsContent::start(const TXmlName& name, const TXmlAttributes& attributes) {
  ++depth_;
  if (tableEnded_) return;
  if (cell_ == 0) return startOutsideCells(name, attributes);
  // A cell's text is its paragraphs, those in lists too, but not those of
  // its comment or of a shape drawn over it.
  if (covered_ || skipped_ != 0) return;
  if (name.is(Office, "annotation") || name.space == Draw || name.is(Text, "note")) {
    skipped_ = depth_;
  } else if (paragraph_ == 0) {
    if (name.space == Text && (name.local == "p" || name.local == "h")) {
      // Paragraphs are joined by a line break, with none before the first: "a" and "b" give
      // "a\nb".
      if (paragraphs_++ > 0) addText("\n");
      paragraph_ = depth_;
      space_ = true;
    }
  } else if (name.is(Text, "s")) {
    const char* c = attributes.find(Text, "c");
    std::uint64_t n = 1;
    if (c) {
      const std::string_view s(c);
      const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), n);
      if (error == std::errc::result_out_of_range)
        n = UINT64_MAX;
      else if (error != std::errc() || end != s.data() + s.size())
        n = 1;
    }
    // Compared with the room left, not added to the size, because n may be UINT64_MAX and the sum
    // would wrap.
    if (n > TSheetRows::MaxCellBytes - text_.size()) rows_.checkCellSize(TSheetRows::MaxCellBytes + 1);
    text_.append(static_cast<std::size_t>(n), ' ');
    space_ = true;
  } else if (name.is(Text, "tab")) {
    addText("\t");
    space_ = false;
  } else if (name.is(Text, "line-break")) {
    addText("\n");
    space_ = false;
  }
}

// Steps down from spreadsheet to table to row to cell, one level per call, by which of the depths
// are still 0. A row need not be a direct child of its table, so rows inside header or group
// elements are found too.
void TOdsContent::startOutsideCells(const TXmlName& name, const TXmlAttributes& attributes) {
  if (spreadsheet_ == 0) {
    if (name.is(Office, "spreadsheet")) spreadsheet_ = depth_;
    return;
  }
  if (table_ == 0) {
    // Only a table directly under the spreadsheet element counts as a sheet.
    if (depth_ != spreadsheet_ + 1 || !name.is(Table, "table")) return;
    table_ = depth_;
    const char* tableName = attributes.find(Table, "name");
    names_.emplace_back(tableName ? tableName : "");
    // An empty wanted_ takes the first table, and of two tables with the same name the first wins.
    // For a table passed over, table_ is set but reading_ is not, so its rows are ignored.
    if (namesOnly_ || chosen_ || (!wanted_.empty() && names_.back() != wanted_)) return;
    chosen_ = names_.back();
    reading_ = true;
    rows_ = TSheetRows(*chosen_);
    stream_->pause();  // the chosen table is known before its first row is read
    return;
  }
  if (!reading_) return;
  if (row_ == 0) {
    if (!name.is(Table, "table-row")) return;
    row_ = depth_;
    rows_.begin(nextRow_);
    rowRepeat_ = count(attributes, "number-rows-repeated");
    return;
  }
  if (name.space != Table || (name.local != "table-cell" && name.local != "covered-table-cell")) return;
  cell_ = depth_;
  // A cell hidden under a merged one. Its content is dropped, but it is still added as empty so
  // that the cells after it keep their columns.
  covered_ = name.local == "covered-table-cell";
  cellRepeat_ = count(attributes, "number-columns-repeated");
  paragraphs_ = 0;
  text_.clear();
  value_.clear();
  if (covered_) return;
  const char* type = attributes.find(Office, "value-type");
  const std::string_view kind = type ? type : "";
  // Kept for cells without paragraphs. Numbers, percentages and currencies share office:value; the
  // other types have an attribute of their own.
  const char* value = kind == "string"    ? attributes.find(Office, "string-value")
                      : kind == "date"    ? attributes.find(Office, "date-value")
                      : kind == "time"    ? attributes.find(Office, "time-value")
                      : kind == "boolean" ? attributes.find(Office, "boolean-value")
                      : kind.empty()      ? nullptr
                                          : attributes.find(Office, "value");
  if (!value) return;
  value_ = value;
  if (kind == "boolean") value_ = value_ == "true" ? "TRUE" : "FALSE";
  // "2024-03-05T14:30:00" becomes "2024-03-05 14:30:00"; a date alone has 10 characters and stays
  // as it is.
  if (kind == "date" && value_.size() > 10 && value_[10] == 'T') value_[10] = ' ';
}

void TOdsContent::addText(std::string_view text) {
  rows_.checkCellSize(text_.size() + text.size());
  text_ += text;
}

void TOdsContent::text(std::string_view text) {
  if (paragraph_ == 0 || skipped_ != 0 || tableEnded_) return;
  // White space in a paragraph is one space wherever it runs, and none at
  // its start; spaces meant as such are text:s.
  rows_.checkCellSize(text_.size() + text.size());
  // space_ outlives the call, so white space split between two calls or by a nested element is
  // still one space: " a \n b" gives "a b".
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!space_) text_.push_back(' ');
      space_ = true;
    } else {
      text_.push_back(c);
      space_ = false;
    }
  }
}

void TOdsContent::endCell() {
  // The text as displayed wins: a cell holding 0.5 with the paragraph "50%" gives "50%". An empty
  // paragraph also counts, and leaves the cell empty.
  if (paragraphs_ == 0 && !value_.empty()) text_ = value_;
  rows_.add(text_, cellRepeat_);
}

void TOdsContent::end(const TXmlName&) {
  const std::size_t depth = depth_--;
  if (tableEnded_) return;
  if (depth == skipped_) skipped_ = 0;
  if (depth == paragraph_) paragraph_ = 0;
  if (depth == cell_) {
    cell_ = 0;
    if (!covered_)
      endCell();
    else
      rows_.add({}, cellRepeat_);
    return;
  }
  if (depth == row_) {
    row_ = 0;
    // An empty row is not handed out but still moves nextRow_ on, and it is not held to the row
    // limit, so a long blank filler at the end of a sheet does no harm.
    if (!rows_.empty()) {
      // The first test keeps the subtraction in the second from wrapping. At nextRow_ equal to
      // MaxRows, one more row fits.
      if (nextRow_ > TSheetRows::MaxRows || rowRepeat_ > TSheetRows::MaxRows - nextRow_ + 1)
        rows_.fail("more rows than a spreadsheet has (" + std::to_string(TSheetRows::MaxRows) + ")", false);
      ready_ = rowRepeat_;
      stream_->pause();
    }
    // Stops at the largest value, since a wrapped sum would start again at low row numbers and
    // pass the limit check.
    nextRow_ = rowRepeat_ > UINT64_MAX - nextRow_ ? UINT64_MAX : nextRow_ + rowRepeat_;
    return;
  }
  if (depth == table_) {
    table_ = 0;
    if (reading_) {
      // The rest of the part is read all the same, so its checksum is.
      reading_ = false;
      // From here on start, text and end only keep the depth, so names_ no longer grows. The list
      // is complete only when no table was chosen.
      tableEnded_ = true;
    }
    return;
  }
  if (depth == spreadsheet_) spreadsheet_ = 0;
}

class TOdsRows final : public TRowReader {
 public:
  TOdsRows(const TDataLocation& location, const std::string& sheet)
      : archive_(location), content_(sheet, false), stream_(Content(archive_), content_) {
    content_.attach(stream_);
    // Parses up to the start of the chosen table, so a wrong sheet name fails on opening and not
    // at the first row. By then all tables have been passed, and the error can list them.
    while (!content_.chosen() && stream_.parse()) {
    }
    if (content_.chosen()) return;
    if (content_.names().empty()) throw EDataError("content.xml: the file holds no sheet");
    throw EDataError("no sheet is named \"" + sheet + "\"; the sheets are " + Quoted(content_.names()));
  }

  // Static, as the constructor needs it before stream_ exists. The manifest is read first, so that
  // a password is reported as such; a package without a manifest goes straight to its content.
  static TZipPart Content(const TZipArchive& archive) {
    if (archive.has("META-INF/manifest.xml")) {
      TManifest manifest;
      TXmlStream::ParseWhole(archive.open("META-INF/manifest.xml"), manifest);
      if (manifest.encrypted)
        throw EDataError("the spreadsheet is encrypted (it has a password); save it without one");
    }
    return archive.open("content.xml");
  }

  bool next(std::vector<std::string>& fields) override {
    // A row with a count of 3 is returned once from the parser and then twice from held_, a copy,
    // because the caller may change its own fields.
    if (repeats_ > 0) {
      fields = held_;
      --repeats_;
      return true;
    }
    while (!content_.ready() && stream_.parse()) {
    }
    // Read before taken() clears it. It is 0 only if parsing ended without another row.
    const std::uint64_t ready = content_.ready();
    if (ready == 0) return false;
    content_.taken();
    content_.rows().take(fields, ready);
    if (ready > 1) {
      held_ = fields;
      repeats_ = ready - 1;
    }
    return true;
  }

  // The constructor throws unless a table was chosen, so chosen() holds a name here, the real one
  // even where an empty name was asked for.
  TDataOptions settled() const override { return {TDataFormat::OpenDocument, {}, *content_.chosen()}; }

 private:
  // The order matters: members are built as declared, and stream_ needs both archive_ and
  // content_.
  TZipArchive archive_;
  TOdsContent content_;
  TXmlStream stream_;
  std::vector<std::string> held_;  // a repeated row, for its repeats
  std::uint64_t repeats_ = 0;
};

}  // namespace

std::unique_ptr<TRowReader> OpenOdsRows(const TDataLocation& location, const std::string& sheet) {
  return std::make_unique<TOdsRows>(location, sheet);
}

std::vector<std::string> OdsSheetNames(const TDataLocation& location) {
  const TZipArchive archive(location);
  // With namesOnly no table is chosen, so nothing pauses the stream and the whole part is read for
  // its table names.
  TOdsContent content({}, true);
  TXmlStream stream(TOdsRows::Content(archive), content);
  content.attach(stream);
  while (stream.parse()) {
  }
  return content.names();
}

}  // namespace tovrell
