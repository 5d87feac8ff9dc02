#include "BiffCheck.h"

#include "CodePage.h"
#include "DataError.h"
#include "NumberFormat.h"
#include "XlsReader.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace tovrell {

namespace {

enum TRecord : std::uint16_t {
  Formula = 0x0006,
  Eof = 0x000A,
  DateMode = 0x0022,
  FilePass = 0x002F,
  Continue = 0x003C,
  CodePageRecord = 0x0042,
  BoundSheet = 0x0085,
  MulRk = 0x00BD,
  Xf = 0x00E0,
  Sst = 0x00FC,
  LabelSst = 0x00FD,
  Dimensions = 0x0200,
  Number = 0x0203,
  Label = 0x0204,
  BoolErr = 0x0205,
  FormulaText = 0x0207,
  ArrayFormula = 0x0221,
  TableFormula = 0x0236,
  Rk = 0x027E,
  SharedFormula = 0x04BC,
  Format = 0x041E,
  Bof = 0x0809,
};

// freexl's record buffer: a record longer than it ends freexl's reading.
constexpr std::size_t RecordBuffer = 8224;
// freexl's tables of cell formats and of the number formats that are dates.
constexpr std::size_t MaxXf = 8192;
constexpr std::size_t MaxDateFormats = 2048;
constexpr std::uint32_t MaxSharedTexts = 1024 * 1024;
constexpr std::uint32_t MaxRows = 65536;
// 9999-12-31, the last day a spreadsheet shows as a date.
constexpr double LastDay = 2958466.0;

enum class TDateKind { None, Date, DateTime, Time };

// The bytes freexl reads from a record of each kind whatever its size: a
// shorter one would have it read what an earlier record left in its buffer,
// which is not the same in its second pass as in its first.
std::size_t LeastSize(std::uint16_t type, bool biff8) {
  switch (type) {
    case Bof:
    case Xf:
    case Format: return 4;
    case CodePageRecord:
    case DateMode: return 2;
    case BoundSheet:
    case Sst:
    case Label: return 8;
    case Dimensions: return biff8 ? 12 : 8;
    case Number: return 14;
    case BoolErr: return 7;
    case Rk:
    case LabelSst: return 10;
    case MulRk: return 6;
    default: return 0;
  }
}

// The code pages freexl converts from; it refuses a workbook in any other.
bool KnownCodePage(std::uint16_t page) {
  static constexpr std::array<std::uint16_t, 37> Known = {
      0x016F, 0x01B5, 0x02D0, 0x02E1, 0x0307, 0x0352, 0x0354, 0x0357, 0x0359, 0x035A, 0x035C, 0x035D, 0x035E,
      0x035F, 0x0360, 0x0361, 0x0362, 0x0365, 0x036A, 0x03A4, 0x03A8, 0x03B5, 0x03B6, 0x04B0, 0x04E2, 0x04E3,
      0x04E4, 0x04E5, 0x04E6, 0x04E7, 0x04E8, 0x04E9, 0x04EA, 0x0551, 0x2710, 0x8000, 0x8001};
  return std::find(Known.begin(), Known.end(), page) != Known.end();
}

// freexl's guess at a number format: which of the letters y m d h s it has.
TDateKind KindOfFormat(const std::vector<std::uint16_t>& chars) {
  bool y = false, m = false, d = false, h = false, s = false;
  for (const std::uint16_t c : chars) {
    const int lower = c < 128 ? (c | 0x20) : 0;
    y |= lower == 'y';
    m |= lower == 'm';
    d |= lower == 'd';
    h |= lower == 'h';
    s |= lower == 's';
  }
  if (y && m && d && h) return TDateKind::DateTime;
  if ((y && m) || (m && d)) return TDateKind::Date;
  if ((h && m) || (m && s)) return TDateKind::Time;
  return TDateKind::None;
}

// An error's text, from its code.
std::string ErrorText(unsigned char code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return "#N/A";
  }
}

// The name iconv knows a workbook's code page by.
std::string IconvName(std::uint16_t page) {
  switch (page) {
    case 0: return "CP1252";  // a workbook that names none
    case 0x016F: return "ASCII";
    case 0x04B0: return "UTF-16LE";
    case 0x2710:
    case 0x8000: return "MACINTOSH";
    case 0x8001: return "CP1252";
    default: return "CP" + std::to_string(page);
  }
}

// Text of a workbook of the 95 version in its code page, or none where the
// code page is not known here or the bytes do not belong to it.
std::optional<std::string> FromCodePage(std::uint16_t page, std::string_view bytes) {
  if (page == 1251) return Cp1251ToUtf8(bytes);
  const iconv_t converter = iconv_open("UTF-8", IconvName(page).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t done = iconv(converter, &in, &inLeft, &to, &toLeft);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - toLeft);
  if (!IsUtf8(out)) return std::nullopt;
  return out;
}

constexpr std::uint32_t NoSharedText = 0xFFFFFFFF;

// A cell as freexl reads it in its second pass, for a sheet that gave no size.
struct TLaterCell {
  std::uint32_t row = 0;
  std::uint32_t column = 0;
  std::uint16_t xf = 0;
  std::optional<double> number;  // none for texts and truth values
  std::uint32_t sharedText = NoSharedText;
};

// A formula whose text result is in the record that follows it, and
// perhaps in its continuations.
struct TPendingText {
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  bool started = false;
  std::uint16_t length = 0;
  std::u16string units;
};

struct TSheet {
  TBiffSheet shown;
  std::uint32_t offset = 0;  // where its records start
  bool found = false;        // its records were there
  bool sized = false;        // it gave its size
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::vector<bool> given;  // the cells given so far, row by row
  std::vector<TLaterCell> later;
};

class TBiffWalk {
 public:
  std::vector<TBiffSheet> walk(std::string_view stream);

 private:
  [[noreturn]] void fail(const std::string& what) const { throw EDataError(what); }
  [[noreturn]] void failInSheet(const std::string& what) const { fail(sheetPlace() + ": " + what); }
  [[noreturn]] void failAt(std::uint32_t row, std::uint32_t column, const std::string& what) const {
    fail(sheetPlace() + ", cell " + CellName(row, column) + ": " + what);
  }
  std::string sheetPlace() const;

  std::uint16_t u16(std::size_t at) const {
    return static_cast<std::uint16_t>(record_[at] | record_[at + 1] << 8);
  }
  std::uint32_t u32(std::size_t at) const { return u16(at) | std::uint32_t{u16(at + 2)} << 16; }
  double f64(std::size_t at) const;
  double rk(std::size_t at) const;

  void handle(std::uint16_t type, std::size_t offset);
  void boundSheet();
  void dimensions();
  void format();
  void xf();
  void label();
  void sharedTexts(bool first);
  // A text's header at `at` in the record: its length, whether it is
  // two bytes a character, and where its characters start; none when the
  // header runs past the record's end.
  struct TTextHead {
    std::uint16_t length = 0;
    bool wide = false;
    std::size_t chars = 0;
    std::uint32_t extra = 0;  // the formatting after its characters
  };
  std::optional<TTextHead> textHead(std::size_t at) const;
  TTextHead sharedTextHead(std::size_t at) const;
  // A cell freexl sets; `sizing` where freexl counts it towards the size of
  // a sheet that gives none (the first cell of a record only).
  void cell(std::uint32_t row, std::uint32_t column, std::uint16_t xf, std::optional<double> number,
            bool sizing = true, std::uint32_t sharedText = NoSharedText);
  void sharedText(std::uint32_t index, std::uint32_t row, std::uint32_t column) const;
  void givenOnce(TSheet& sheet, std::uint32_t row, std::uint32_t column);
  void date(std::uint16_t xf, double number, std::uint32_t row, std::uint32_t column);
  TDateKind kindOf(std::uint16_t xf) const;
  void sheetsOfNoSize();
  void addCells(std::uint64_t rows, std::uint64_t columns);

  // What freexl does not read as a spreadsheet shows it.
  void show(std::uint16_t row, std::uint16_t column, std::string text);
  void showNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);
  const TNumberFormat* numberFormatOf(std::uint16_t xf);
  void boolErr();
  void formula();
  void formulaText(bool first);

  std::array<unsigned char, RecordBuffer> record_{};
  std::size_t size_ = 0;
  std::uint16_t previous_ = 0;
  bool biff8_ = true;
  int startState_ = -1;  // freexl's: -1 before the workbook, 1 inside a part, 0 between parts
  std::uint16_t codePage_ = 0;
  std::vector<TSheet> sheets_;
  int active_ = -1;
  std::vector<std::uint16_t> xfFormats_;
  std::size_t xfCount_ = 0;
  std::vector<std::pair<std::uint16_t, TDateKind>> dateFormats_;
  std::uint64_t cells_ = 0;
  std::uint64_t dateDays_ = 0;

  // The number formats cells use, the workbook's own and the built-in
  // ones, by their index.
  std::unordered_map<std::uint16_t, TNumberFormat> numberFormats_;
  bool date1904_ = false;
  std::uint64_t shownCells_ = 0;
  std::optional<TPendingText> pendingText_;

  // The shared texts as freexl reads them, record by record.
  bool textsStarted_ = false;
  std::uint32_t textCount_ = 0;
  std::uint32_t textIndex_ = 0;
  std::uint32_t pendingLength_ = 0;
  std::uint32_t pendingDone_ = 0;
  std::uint32_t pendingExtra_ = 0;
  std::uint64_t carry_ = 0;  // formatting that ran on into the next record
};

std::string TBiffWalk::sheetPlace() const {
  return "sheet \"" + (active_ >= 0 ? sheets_[active_].shown.name : std::string("?")) + "\"";
}

double TBiffWalk::f64(std::size_t at) const {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | record_[at + i];
  double value = 0;
  static_assert(sizeof value == sizeof bits);
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An RK number as freexl decodes it: a whole number of 30 bits, or the top
// of a double, either perhaps a hundredth.
double TBiffWalk::rk(std::size_t at) const {
  const std::uint32_t raw = u32(at);
  if ((raw & 3) == 2) return static_cast<double>(static_cast<std::int32_t>(raw) >> 2);
  if ((raw & 3) == 3) return static_cast<double>(static_cast<std::int32_t>(raw) >> 2) / 100.0;
  const std::uint64_t bits = std::uint64_t{raw & 0xFFFFFFFCu} << 32;
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return (raw & 1) ? value / 100.0 : value;
}

std::vector<TBiffSheet> TBiffWalk::walk(std::string_view stream) {
  std::size_t at = 0;
  while (at + 4 <= stream.size()) {
    const auto* head = reinterpret_cast<const unsigned char*>(stream.data() + at);
    const auto type = static_cast<std::uint16_t>(head[0] | head[1] << 8);
    const std::size_t size = head[2] | head[3] << 8;
    // freexl takes an empty record of type 0 for the end, as the padding
    // after the last record is.
    if (type == 0 && size == 0) break;
    if (size > RecordBuffer) fail("the workbook's records are broken");
    if (at + 4 + size > stream.size()) fail("the workbook is cut short");
    std::copy_n(head + 4, size, record_.begin());
    size_ = size;
    handle(type, at);
    at += 4 + size;
  }
  if (startState_ != 0) fail("the workbook is cut short");
  for (const TSheet& sheet : sheets_)
    if (!sheet.found) fail("sheet \"" + sheet.shown.name + "\" is missing from the workbook");
  sheetsOfNoSize();
  std::vector<TBiffSheet> shown;
  for (const TSheet& sheet : sheets_) shown.push_back(sheet.shown);
  return shown;
}

void TBiffWalk::handle(std::uint16_t type, std::size_t offset) {
  if (type == Continue) {
    if (previous_ == Sst) sharedTexts(false);
    if (previous_ == FormulaText) formulaText(false);
    return;
  }
  previous_ = type;
  // A formula's text result follows the formula, after the formula's
  // shared parts if it has any.
  if (type != FormulaText && type != SharedFormula && type != ArrayFormula && type != TableFormula)
    pendingText_.reset();
  if (size_ < LeastSize(type, biff8_)) fail("the workbook's records are broken");
  if (startState_ == -1) {
    const std::uint16_t version = u16(0);
    if (type != Bof || (version != 0x0500 && version != 0x0600))
      fail("not an Excel workbook of the 95 to 2003 versions");
    biff8_ = version == 0x0600;
    startState_ = 1;
    return;
  }
  if (startState_ == 0) {
    if (type != Bof) fail("the workbook's records are broken");
    startState_ = 1;
    active_ = -1;
    for (std::size_t i = 0; i < sheets_.size() && active_ < 0; ++i)
      if (sheets_[i].offset == offset) active_ = static_cast<int>(i);
    if (active_ >= 0) sheets_[active_].found = true;
    return;
  }
  switch (type) {
    case Eof: startState_ = 0; return;
    case FilePass: fail("the workbook is protected by a password; save it without one to read it");
    case CodePageRecord:
      codePage_ = u16(0);
      if (!KnownCodePage(codePage_))
        fail("the workbook's character set (code page " + std::to_string(codePage_) +
             ") is not known to this reader");
      return;
    case Sst: sharedTexts(true); return;
    case BoundSheet: boundSheet(); return;
    case Dimensions: dimensions(); return;
    case Format: format(); return;
    case Xf: xf(); return;
    case DateMode: date1904_ = u16(0) == 1; return;
    case Number:
      cell(u16(0), u16(2), u16(4), f64(6));
      showNumber(u16(0), u16(2), u16(4), f64(6));
      return;
    case BoolErr:
      cell(u16(0), u16(2), u16(4), std::nullopt);
      boolErr();
      return;
    case Rk:
      cell(u16(0), u16(2), u16(4), rk(6));
      showNumber(u16(0), u16(2), u16(4), rk(6));
      return;
    case MulRk:
      for (std::size_t at = 4, column = u16(2); at + 6 < size_; at += 6, column = (column + 1) & 0xFFFF) {
        cell(u16(0), static_cast<std::uint32_t>(column), u16(at), rk(at + 2), at == 4);
        showNumber(u16(0), static_cast<std::uint16_t>(column), u16(at), rk(at + 2));
      }
      return;
    case Formula: formula(); return;
    case FormulaText: formulaText(true); return;
    case Label: label(); return;
    case LabelSst:
      if (biff8_) cell(u16(0), u16(2), u16(4), std::nullopt, true, u32(6));
      return;
    default: return;
  }
}

void TBiffWalk::boundSheet() {
  TSheet sheet;
  sheet.offset = u32(0);
  sheet.shown.worksheet = record_[5] == 0;
  const std::size_t length = record_[6];
  if (length == 0) fail("a sheet of the workbook has no name");
  // For this check's messages only: a BIFF5 name in a code page other than
  // Windows-1251 reads as Latin-1.
  const std::size_t start = biff8_ ? 8 : 7;
  const bool wide = biff8_ && record_[7] != 0;
  if (start + length * (wide ? 2 : 1) > size_) fail("the workbook's records are broken");
  std::u16string units;
  for (std::size_t i = 0; i < length; ++i)
    units += static_cast<char16_t>(wide ? u16(start + 2 * i) : record_[start + i]);
  sheet.shown.name = !biff8_ && codePage_ == 1251
                         ? Cp1251ToUtf8({reinterpret_cast<const char*>(&record_[start]), length})
                         : Utf16ToUtf8(units);
  sheets_.push_back(std::move(sheet));
}

void TBiffWalk::addCells(std::uint64_t rows, std::uint64_t columns) {
  if (rows * columns > MaxBiffCells - cells_)
    failInSheet("it claims " + std::to_string(rows) + " rows of " + std::to_string(columns) +
                " columns, more than the " + std::to_string(MaxBiffCells) +
                " cells this reader takes in a workbook");
  cells_ += rows * columns;
}

void TBiffWalk::dimensions() {
  if (active_ < 0) return;
  TSheet& sheet = sheets_[active_];
  // freexl allocates the cells each time, keeping none of the earlier ones.
  if (sheet.sized) failInSheet("it gives its size twice");
  const std::uint32_t rows = biff8_ ? u32(4) : u16(2);
  const std::uint32_t columns = biff8_ ? u16(10) : u16(6);
  // A cell names its row in 16 bits: more rows are empty ones, which even
  // without columns would each be read.
  if (rows > MaxRows) failInSheet("it claims " + std::to_string(rows) + " rows, more than a sheet can hold");
  addCells(rows, columns);
  sheet.sized = true;
  sheet.rows = rows;
  sheet.columns = columns;
  sheet.given.assign(std::size_t{rows} * columns, false);
  sheet.later.clear();
}

std::optional<TBiffWalk::TTextHead> TBiffWalk::textHead(std::size_t at) const {
  if (at + 3 > size_) return std::nullopt;
  TTextHead head;
  head.length = u16(at);
  const unsigned char flags = record_[at + 2];
  head.wide = flags & 1;
  std::size_t next = at + 3;
  std::uint32_t runs = 0;
  std::uint32_t phonetic = 0;
  if (flags & 8) {
    if (next + 2 > size_) return std::nullopt;
    runs = u16(next);
    next += 2;
  }
  if (flags & 4) {
    if (next + 4 > size_) return std::nullopt;
    phonetic = u32(next);
    next += 4;
  }
  // freexl adds the two as ints, which must not overflow; more than a
  // record's worth is more than it can skip anyway.
  if (std::uint64_t{phonetic} + std::uint64_t{runs} * 4 > RecordBuffer)
    fail("the workbook's texts are broken: a text's formatting is too long");
  head.chars = next;
  head.extra = phonetic + runs * 4;
  return head;
}

TBiffWalk::TTextHead TBiffWalk::sharedTextHead(std::size_t at) const {
  const std::optional<TTextHead> head = textHead(at);
  if (!head) fail("the workbook's texts are broken: a text runs past the end of its record");
  return *head;
}

void TBiffWalk::format() {
  std::vector<std::uint16_t> chars;
  std::uint16_t index = u16(0);
  if (!biff8_) {
    // freexl reads the length from the format's first character, within its
    // record buffer: the same bytes are looked at here.
    const std::size_t length = record_[3];
    if (length == 0) fail("the workbook's number formats are broken");
    for (std::size_t i = 0; i < length; ++i) chars.push_back(record_[3 + i]);
  } else {
    const std::optional<TTextHead> head = textHead(2);
    if (!head || head->length == 0 || head->chars + std::size_t{head->length} * (head->wide ? 2 : 1) > size_)
      fail("the workbook's number formats are broken");
    for (std::size_t i = 0; i < head->length; ++i)
      chars.push_back(head->wide ? u16(head->chars + 2 * i) : record_[head->chars + i]);
  }
  const TDateKind kind = KindOfFormat(chars);
  if (kind != TDateKind::None && dateFormats_.size() < MaxDateFormats) dateFormats_.emplace_back(index, kind);
  std::string code;
  if (biff8_) {
    code = Utf16ToUtf8(std::u16string(chars.begin(), chars.end()));
  } else {
    // The code itself, which freexl reads one byte late.
    const std::size_t length = std::min<std::size_t>(record_[2], size_ - 3);
    code = FromCodePage(codePage_, {reinterpret_cast<const char*>(&record_[3]), length}).value_or(std::string());
  }
  numberFormats_.insert_or_assign(index, TNumberFormat(code));
}

void TBiffWalk::xf() {
  // freexl keeps the first 8192 and looks up any index below its count,
  // past the end of its table.
  if (++xfCount_ > MaxXf) fail("the workbook has more than " + std::to_string(MaxXf) + " cell formats");
  xfFormats_.push_back(u16(2));
}

TDateKind TBiffWalk::kindOf(std::uint16_t xf) const {
  if (xf >= xfCount_) return TDateKind::None;
  const std::uint16_t format = xfFormats_[xf];
  if (format >= 14 && format <= 17) return TDateKind::Date;
  if ((format >= 18 && format <= 21) || (format >= 45 && format <= 47)) return TDateKind::Time;
  if (format == 22) return TDateKind::DateTime;
  for (const auto& [index, kind] : dateFormats_)
    if (index == format) return kind;
  return TDateKind::None;
}

void TBiffWalk::label() {
  const std::uint32_t row = u16(0);
  const std::uint32_t column = u16(2);
  if (active_ >= 0) {
    // freexl reads the text before it knows the cell is in its sheet,
    // without regard to the record's end.
    const std::size_t length = u16(6);
    if (length == 0) failAt(row, column, "an empty text record");
    std::size_t end = 8 + length;
    if (biff8_) {
      const std::optional<TTextHead> head = textHead(6);
      end = head ? head->chars + length * (head->wide ? 2 : 1) : size_ + 1;
    }
    if (end > size_) failAt(row, column, "its text runs past the end of its record");
  }
  cell(row, column, u16(4), std::nullopt);
}

void TBiffWalk::cell(std::uint32_t row, std::uint32_t column, std::uint16_t xf, std::optional<double> number,
                     bool sizing, std::uint32_t sharedText) {
  if (active_ < 0) fail("cell " + CellName(row, column) + " stands outside every sheet");
  TSheet& sheet = sheets_[active_];
  if (!sheet.sized) {
    if (sizing) {
      sheet.rows = std::max(sheet.rows, row);
      sheet.columns = std::max(sheet.columns, column);
    }
    sheet.later.push_back({row, column, xf, number, sharedText});
    return;
  }
  if (row >= sheet.rows || column >= sheet.columns)
    failAt(row, column, "it lies outside the sheet's given size");
  givenOnce(sheet, row, column);
  if (number) date(xf, *number, row, column);
  if (sharedText != NoSharedText) this->sharedText(sharedText, row, column);
}

// freexl has the shared texts read so far.
void TBiffWalk::sharedText(std::uint32_t index, std::uint32_t row, std::uint32_t column) const {
  if (index >= textIndex_) failAt(row, column, "its shared text is not in the workbook");
}

void TBiffWalk::givenOnce(TSheet& sheet, std::uint32_t row, std::uint32_t column) {
  // freexl keeps the later of two, and loses the text of the first.
  std::vector<bool>::reference given = sheet.given[std::size_t{row} * sheet.columns + column];
  if (given) failAt(row, column, "it is given twice");
  given = true;
}

void TBiffWalk::date(std::uint16_t xf, double number, std::uint32_t row, std::uint32_t column) {
  const TDateKind kind = kindOf(xf);
  if (kind == TDateKind::None) return;
  if (!(number >= 0 && number < LastDay))
    failAt(row, column, "a date or time outside the years 1900 to 9999");
  if (kind == TDateKind::Time) return;
  dateDays_ += static_cast<std::uint64_t>(number);
  if (dateDays_ > MaxBiffDateDays)
    failAt(row, column, "the workbook holds more dates than this reader takes");
}

void TBiffWalk::show(std::uint16_t row, std::uint16_t column, std::string text) {
  if (active_ < 0) return;
  std::unordered_map<std::uint32_t, std::string>& shown = sheets_[active_].shown.shownCells;
  const auto [at, added] = shown.insert_or_assign(BiffCellKey(row, column), std::move(text));
  if (added && ++shownCells_ > MaxBiffCells)
    fail("the workbook holds more than the " + std::to_string(MaxBiffCells) + " cells this reader takes");
}

const TNumberFormat* TBiffWalk::numberFormatOf(std::uint16_t xf) {
  if (xf >= xfFormats_.size()) return nullptr;
  const std::uint16_t index = xfFormats_[xf];
  if (index == 0) return nullptr;
  auto found = numberFormats_.find(index);
  if (found == numberFormats_.end()) found = numberFormats_.emplace(index, TNumberFormat::BuiltIn(index)).first;
  return found->second.isGeneral() ? nullptr : &found->second;
}

// freexl gives a number as a number, or as an ISO date where it guesses
// the format is one; the format may show it otherwise ("01234", "3.50",
// "05.03.2024").
void TBiffWalk::showNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
  const TNumberFormat* format = numberFormatOf(xf);
  if (!format) return;
  std::string text = format->show(value, date1904_);
  if (text != XlsNumberText(value) || kindOf(xf) != TDateKind::None) show(row, column, std::move(text));
}

void TBiffWalk::boolErr() {
  const bool error = size_ >= 8 && record_[7] != 0;
  show(u16(0), u16(2), error ? ErrorText(record_[6]) : record_[6] ? "TRUE" : "FALSE");
}

// A formula keeps the result it had when last worked out, which is what a
// spreadsheet shows until it works it out again; freexl reads none of it.
void TBiffWalk::formula() {
  if (size_ < 14) return;
  const std::uint16_t row = u16(0);
  const std::uint16_t column = u16(2);
  if (u16(12) != 0xFFFF) {
    const double value = f64(6);
    const TNumberFormat* format = numberFormatOf(u16(4));
    show(row, column, format ? format->show(value, date1904_) : XlsNumberText(value));
    return;
  }
  switch (record_[6]) {
    case 0:
      pendingText_.emplace();
      pendingText_->row = row;
      pendingText_->column = column;
      return;
    case 1: show(row, column, record_[8] ? "TRUE" : "FALSE"); return;
    case 2: show(row, column, ErrorText(record_[8])); return;
    default: return;  // an empty text
  }
}

// The text result of the formula before, which may go on in the records
// that continue this one: each of those starts with a byte of its own
// width, as a shared text's continuation does.
void TBiffWalk::formulaText(bool first) {
  if (!pendingText_) return;
  TPendingText& text = *pendingText_;
  std::size_t at = 0;
  bool wide = false;
  if (first) {
    if (text.started || size_ < 3) return pendingText_.reset();
    text.started = true;
    text.length = u16(0);
    if (!biff8_) {
      const std::size_t count = std::min<std::size_t>(text.length, size_ - 2);
      const std::optional<std::string> decoded =
          FromCodePage(codePage_, {reinterpret_cast<const char*>(&record_[2]), count});
      if (decoded) show(text.row, text.column, *decoded);
      return pendingText_.reset();
    }
    const unsigned char flags = record_[2];
    wide = flags & 1;
    at = 3 + (flags & 8 ? 2 : 0) + (flags & 4 ? 4 : 0);
  } else {
    if (!text.started || size_ < 1) return pendingText_.reset();
    wide = record_[0] & 1;
    at = 1;
  }
  while (text.units.size() < text.length && at + (wide ? 2 : 1) <= size_) {
    text.units += static_cast<char16_t>(wide ? u16(at) : record_[at]);
    at += wide ? 2 : 1;
  }
  if (text.units.size() == text.length) {
    show(text.row, text.column, Utf16ToUtf8(text.units));
    pendingText_.reset();
  }
}

void TBiffWalk::sheetsOfNoSize() {
  // freexl gives a sheet without a size the cells it finds, but allocates
  // them for the sheet it read last: right only when that is the one.
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    if (sheets_[i].sized) continue;
    if (static_cast<int>(i) != active_)
      fail("sheet \"" + sheets_[i].shown.name + "\" does not give its size, which this reader needs");
  }
  if (active_ < 0 || sheets_[active_].sized) return;
  TSheet& sheet = sheets_[active_];
  sheet.rows += 1;
  sheet.columns = (sheet.columns + 1) & 0xFFFF;  // as freexl counts them
  addCells(sheet.rows, sheet.columns);
  sheet.sized = true;
  sheet.given.assign(std::size_t{sheet.rows} * sheet.columns, false);
  for (const TLaterCell& later : sheet.later) {
    if (later.row >= sheet.rows || later.column >= sheet.columns)
      failAt(later.row, later.column, "it lies outside the sheet's cells");
    givenOnce(sheet, later.row, later.column);
    if (later.number) date(later.xf, *later.number, later.row, later.column);
    if (later.sharedText != NoSharedText) sharedText(later.sharedText, later.row, later.column);
  }
}

// The shared texts as freexl reads them: a text's characters may go on in
// the next record (after a byte of their own width), but nothing else may.
void TBiffWalk::sharedTexts(bool first) {
  std::uint64_t at = 0;
  if (first && !textsStarted_) {
    textsStarted_ = true;
    textCount_ = u32(4);
    if (textCount_ > MaxSharedTexts)
      fail("the workbook claims " + std::to_string(textCount_) +
           " shared texts, more than this reader takes");
    at = 8;
  } else if (pendingLength_ > 0) {
    const bool wide = record_[0] & 1;
    const std::uint64_t bytes = std::uint64_t{pendingLength_ - pendingDone_} * (wide ? 2 : 1);
    if (1 + bytes > size_) fail("the workbook's texts are broken: a text runs past the end of its record");
    at = 1 + bytes + pendingExtra_;
    pendingLength_ = 0;
    ++textIndex_;
    // freexl forgets formatting that runs on from here.
    carry_ = 0;
  }
  for (; textIndex_ < textCount_; ++textIndex_) {
    if (at >= size_) return;
    at += carry_;
    carry_ = 0;
    if (at + 3 > size_) fail("the workbook's texts are broken: a text runs past the end of its record");
    const TTextHead head = sharedTextHead(static_cast<std::size_t>(at));
    at = head.chars;
    const std::uint64_t bytes = std::uint64_t{head.length} * (head.wide ? 2 : 1);
    if (bytes > size_ - at) {
      pendingLength_ = head.length;
      pendingDone_ = static_cast<std::uint32_t>(head.wide ? (size_ - at) / 2 : size_ - at);
      pendingExtra_ = head.extra;
      return;
    }
    if (head.length == 0)
      fail("the workbook's shared texts hold an empty text, which this reader cannot take");
    at += bytes + head.extra;
    // Formatting is at most a record's worth: any more was refused.
    if (at > size_) carry_ = at - size_;
  }
}

}  // namespace

std::string CellName(std::uint32_t row, std::uint32_t column) {
  std::string letters;
  for (std::uint64_t n = std::uint64_t{column} + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters + std::to_string(std::uint64_t{row} + 1);
}

std::vector<TBiffSheet> CheckBiffStream(std::string_view stream) { return TBiffWalk().walk(stream); }

}  // namespace tovrell
