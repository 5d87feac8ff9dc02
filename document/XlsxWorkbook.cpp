#include "XlsxWorkbook.h"

#include "CodePage.h"
#include "DataError.h"
#include "SheetRows.h"
#include "XmlStream.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace tovrell {

namespace {

constexpr std::string_view Relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view OfficeRelationships[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

const char* RelationshipId(const TXmlAttributes& attributes) {
  for (const std::string_view space : OfficeRelationships)
    if (const char* id = attributes.find(space, "id")) return id;
  return nullptr;
}

std::uint32_t Number(const char* text) {
  std::uint32_t n = 0;
  if (text) std::from_chars(text, text + std::char_traits<char>::length(text), n);
  return n;
}

// A relationship's target as a part name: relative to the folder of the
// part that has the relationship, or from the package's root after "/".
std::string PartOf(std::string_view folder, std::string_view target) {
  std::vector<std::string_view> segments;
  std::string path = target.starts_with('/') ? std::string(target.substr(1))
                                             : std::string(folder) + "/" + std::string(target);
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string part;
  for (const std::string_view segment : segments) part += (part.empty() ? "" : "/") + std::string(segment);
  return part;
}

struct TRelationship {
  std::string id, type, target;
};

class TRelationships final : public TXmlHandler {
 public:
  std::vector<TRelationship> found;
  void start(const TXmlName& name, const TXmlAttributes& attributes) override {
    if (!name.is(Relationships, "Relationship")) return;
    const char* mode = attributes.find({}, "TargetMode");
    if (mode && std::string_view(mode) == "External") return;
    const char* id = attributes.find({}, "Id");
    const char* type = attributes.find({}, "Type");
    const char* target = attributes.find({}, "Target");
    if (id && type && target) found.push_back({id, type, target});
  }
  void end(const TXmlName&) override {}
};

bool OfType(const TRelationship& relationship, std::string_view kind) {
  const std::string_view type(relationship.type);
  return type.size() > kind.size() && type.ends_with(kind) && type[type.size() - kind.size() - 1] == '/';
}

class TWorkbookSheets final : public TXmlHandler {
 public:
  struct TEntry {
    std::string name, id;
  };
  std::vector<TEntry> sheets;
  bool date1904 = false;
  void start(const TXmlName& name, const TXmlAttributes& attributes) override {
    if (!IsSpreadsheetMl(name.space)) return;
    if (name.local == "sheet") {
      const char* sheet = attributes.find({}, "name");
      const char* id = RelationshipId(attributes);
      sheets.push_back({sheet ? sheet : "", id ? id : ""});
    } else if (name.local == "workbookPr") {
      const char* value = attributes.find({}, "date1904");
      date1904 = value && (std::string_view(value) == "1" || std::string_view(value) == "true");
    }
  }
  void end(const TXmlName&) override {}
};

class TSharedStringsPart final : public TXmlHandler {
 public:
  TSharedStringsPart(TSharedStrings& strings, std::string part) : strings_(strings), part_(std::move(part)) {}
  void start(const TXmlName& name, const TXmlAttributes&) override {
    ++depth_;
    if (!IsSpreadsheetMl(name.space)) return;
    if (name.local == "si") {
      item_ = depth_;
      text_.clear();
    } else if (item_ != 0 && name.local == "rPh") {
      phonetic_ = depth_;  // the reading aid above East Asian text, not the text itself
    } else if (item_ != 0 && phonetic_ == 0 && name.local == "t") {
      inText_ = true;
    }
  }
  void end(const TXmlName&) override {
    const std::size_t depth = depth_--;
    inText_ = false;
    if (depth == phonetic_) phonetic_ = 0;
    if (depth != item_) return;
    item_ = 0;
    DecodeXlsxEscapes(text_);
    strings_.add(text_);
  }
  void text(std::string_view text) override {
    if (!inText_) return;
    if (text_.size() + text.size() > TSheetRows::MaxCellBytes)
      throw EDataError(part_ + ": the shared string " + std::to_string(strings_.size()) + " is longer than " +
                       std::to_string(TSheetRows::MaxCellBytes >> 20) + " MiB");
    text_ += text;
  }

 private:
  TSharedStrings& strings_;
  std::string part_;
  std::size_t depth_ = 0, item_ = 0, phonetic_ = 0;
  bool inText_ = false;
  std::string text_;
};

class TStylesPart final : public TXmlHandler {
 public:
  explicit TStylesPart(TCellStyles& styles) : styles_(styles) {}
  void start(const TXmlName& name, const TXmlAttributes& attributes) override {
    ++depth_;
    if (!IsSpreadsheetMl(name.space)) return;
    if (name.local == "cellXfs") {
      cellXfs_ = depth_;
    } else if (name.local == "numFmt") {
      const char* id = attributes.find({}, "numFmtId");
      const char* code = attributes.find({}, "formatCode");
      if (id && code) styles_.addFormat(Number(id), code);
    } else if (name.local == "xf" && cellXfs_ != 0 && depth_ == cellXfs_ + 1) {
      styles_.addStyle(Number(attributes.find({}, "numFmtId")));
    }
  }
  void end(const TXmlName&) override {
    if (depth_-- == cellXfs_) cellXfs_ = 0;
  }

 private:
  TCellStyles& styles_;
  std::size_t depth_ = 0, cellXfs_ = 0;
};

unsigned HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
  return 16;
}

// The code unit of an escape _xHHHH_ at `at`, or -1 when there is none.
long EscapeAt(const std::string& text, std::size_t at) {
  if (at + 7 > text.size() || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return -1;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const unsigned digit = HexDigit(text[i]);
    if (digit > 15) return -1;
    unit = unit * 16 + digit;
  }
  return static_cast<long>(unit);
}

}  // namespace

bool IsSpreadsheetMl(std::string_view space) {
  return space == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
         space == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

void DecodeXlsxEscapes(std::string& text) {
  if (text.find("_x") == std::string::npos) return;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const long unit = EscapeAt(text, i);
    if (unit < 0) {
      out += text[i++];
      continue;
    }
    char32_t c = static_cast<char32_t>(unit);
    std::size_t length = 7;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = EscapeAt(text, i + 7);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
        length = 14;
      }
    }
    // A lone half of a pair, or a character no text holds, stays as written.
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
      out += text[i++];
      continue;
    }
    AppendUtf8(out, c);
    i += length;
  }
  text = std::move(out);
}

TXlsxWorkbook ReadXlsxWorkbook(const TZipArchive& archive) {
  TWorkbookSheets sheets;
  TXmlStream::ParseWhole(archive.open(std::string(XlsxWorkbookPart)), sheets);
  TRelationships relationships;
  const std::string rels = "xl/_rels/workbook.xml.rels";
  TXmlStream::ParseWhole(archive.open(rels), relationships);
  TXlsxWorkbook workbook;
  workbook.date1904 = sheets.date1904;
  for (const TRelationship& r : relationships.found) {
    if (OfType(r, "sharedStrings")) workbook.sharedStrings = PartOf("xl", r.target);
    if (OfType(r, "styles")) workbook.styles = PartOf("xl", r.target);
  }
  for (const TWorkbookSheets::TEntry& entry : sheets.sheets) {
    const TRelationship* found = nullptr;
    for (const TRelationship& r : relationships.found)
      if (r.id == entry.id) found = &r;
    if (!found) throw EDataError(rels + ": the sheet \"" + entry.name + "\" has no part (" + entry.id + ")");
    workbook.sheets.push_back({entry.name, PartOf("xl", found->target), OfType(*found, "worksheet")});
  }
  return workbook;
}

namespace {

constexpr std::size_t WrittenPiece = 64 << 10;
constexpr std::size_t WindowSize = 16 << 10;

}  // namespace

void TSharedStrings::add(std::string_view text) {
  if (!file_ && !holdAll_ && held_.size() + text.size() > HeldBytes) {
    try {
      file_ = TOsFile::CreateTemporary(std::filesystem::temp_directory_path());
      heldEnd_ = end_;
    } catch (const std::exception&) {
      // Without a temporary folder the strings are held, as they fit.
      holdAll_ = true;
    }
  }
  if (end_ >= heldEnd_) {
    pending_ += text;
    if (pending_.size() >= WrittenPiece) spill();
  } else {
    held_ += text;
  }
  end_ += static_cast<std::uint32_t>(text.size());
  ends_.push_back(end_);
}

void TSharedStrings::spill() {
  file_->write(pending_.data(), pending_.size());
  written_ += pending_.size();
  pending_.clear();
}

void TSharedStrings::read(TZipPart part) {
  TSharedStringsPart reader(*this, part.name());
  TXmlStream::ParseWhole(std::move(part), reader);
  if (file_) spill();
  pending_.shrink_to_fit();
}

std::string_view TSharedStrings::operator[](std::size_t i) {
  const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
  const std::size_t length = ends_[i] - begin;
  if (begin < heldEnd_) return std::string_view(held_).substr(begin, length);
  const std::uint64_t at = begin - heldEnd_;
  if (at < windowAt_ || at + length > windowAt_ + window_.size()) {
    window_.resize(std::max(length, WindowSize));
    window_.resize(file_->readAt(at, window_.data(), window_.size()));
    windowAt_ = at;
    if (window_.size() < length) throw EDataError("the shared strings' temporary file was cut short");
  }
  return std::string_view(window_).substr(static_cast<std::size_t>(at - windowAt_), length);
}

void TCellStyles::read(TZipPart part) {
  TStylesPart reader(*this);
  TXmlStream::ParseWhole(std::move(part), reader);
}

const TNumberFormat* TCellStyles::format(std::uint64_t style) const {
  if (style >= styles_.size()) return nullptr;
  const std::uint32_t id = styles_[style];
  if (id == 0) return nullptr;
  std::unique_ptr<TNumberFormat>& format = formats_[id];
  if (!format) {
    const auto code = codes_.find(id);
    format = std::make_unique<TNumberFormat>(code != codes_.end() ? TNumberFormat(code->second)
                                                                  : TNumberFormat::BuiltIn(id));
  }
  return format.get();
}

}  // namespace tovrell
