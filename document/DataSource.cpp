/*
 * Tells what kind of mail-merge data it is given and opens the reader for it. A TDataOpener hands
 * out a TDataLocation for each read, and the location's stream() starts from the first byte. That
 * matters because detection reads the head through a stream of its own and the rows are then read
 * through another. Data that can be read once is therefore held whole behind a shared pointer.
 * DataFormatOf settles the format, from which OpenRows and SheetNames choose the code to call.
 */
#include "DataSource.h"

#include "CompoundFile.h"
#include "OsFile.h"
#include "Spreadsheet.h"
#include "VCardReader.h"
#include "XlsReader.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <utility>

namespace tovrell {

TCsvReader::TSource TDataLocation::stream() const {
  if (bytes) {
    TCsvReader::TSource source = CsvSourceOf(*bytes);
    // The source is made from a view of the bytes, so the lambda holds the shared pointer to keep
    // them alive after the location is gone.
    return [held = bytes, source](char* buffer, std::size_t size) { return source(buffer, size); };
  }
  // Copies of the returned function share one open file and so one position in it.
  auto opened = std::make_shared<TOsFile>(TOsFile::OpenForReading(file));
  return [opened](char* buffer, std::size_t size) { return opened->read(buffer, size); };
}

std::string TDataLocation::extension() const {
  if (bytes) return {};
  std::string ext = file.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

namespace {

// Data that is not a file on disk, but a pipe (a shell's "<(...)") or a
// device: it can be read once only, and is held whole from its first read.
struct TReadOnce {
  std::once_flag once;
  std::shared_ptr<const std::string> bytes;
};

// A path that is missing or cannot be looked at answers false, which leaves the error to the later
// opening of the file.
bool ReadsOnce(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

std::string ReadWhole(const std::filesystem::path& path) {
  TOsFile file = TOsFile::OpenForReading(path);
  std::string bytes;
  constexpr std::size_t Chunk = std::size_t{1} << 16;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + Chunk);
    const std::size_t got = file.read(bytes.data() + had, Chunk);
    // A pipe may give less than was asked for, so a short read is no end; a read of nothing is.
    bytes.resize(had + got);
    if (got == 0) return bytes;
  }
}

}  // namespace

TDataOpener DataFileAt(std::filesystem::path path) {
  if (!ReadsOnce(path)) return [path = std::move(path)] { return TDataLocation{path, nullptr}; };
  auto held = std::make_shared<TReadOnce>();
  return [path = std::move(path), held] {
    // Copies of the opener share the held bytes, and call_once keeps threads from reading the pipe
    // twice. When ReadWhole throws, the flag stays unset and the next call tries again.
    std::call_once(held->once, [&] { held->bytes = std::make_shared<const std::string>(ReadWhole(path)); });
    return TDataLocation{{}, held->bytes};
  };
}

TDataOpener DataHeldInMemory(std::string data) {
  auto held = std::make_shared<const std::string>(std::move(data));
  return [held] { return TDataLocation{{}, held}; };
}

namespace {

constexpr std::size_t HeadSize = 4096;

std::string HeadOf(const TDataLocation& location) {
  const TCsvReader::TSource source = location.stream();
  std::string head(HeadSize, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    const std::size_t n = source(head.data() + got, head.size() - got);
    if (n == 0) break;
    got += n;
  }
  head.resize(got);
  return head;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char p, char t) {
           return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(t));
         });
}

// A vCard starts with BEGIN:VCARD, perhaps after a byte-order mark and blank lines.
bool LooksLikeVCard(std::string_view head) {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  while (!head.empty() && (head.front() == '\r' || head.front() == '\n' || head.front() == ' ' ||
                           head.front() == '\t'))
    head.remove_prefix(1);
  return StartsWithIgnoringCase(head, "BEGIN:VCARD");
}

class TCsvRows final : public TRowReader {
 public:
  TCsvRows(const TDataLocation& location, const TCsvOptions& options) : reader_(location.stream(), options) {}
  bool next(std::vector<std::string>& fields) override { return reader_.next(fields); }
  TDataOptions settled() const override {
    return {TDataFormat::Csv, {reader_.separator(), reader_.encoding()}, {}};
  }

 private:
  TCsvReader reader_;
};

}  // namespace

// The order decides between signs that disagree: a compound file named .csv is LegacyExcel, and a
// .vcf file that does not start as a vCard still counts as one unless SpreadsheetFormatOf claims
// it. Data in memory has no extension, so its content alone counts, with CSV as the last resort.
TDataFormat DataFormatOf(const TDataLocation& location) {
  const std::string head = HeadOf(location);
  const std::string ext = location.extension();
  // A password-protected .xlsx is a compound file too; its reader says so.
  if (head.starts_with(CompoundFileSignature))
    return ext == "xlsx" || ext == "xlsm" ? TDataFormat::OfficeOpenXml : TDataFormat::LegacyExcel;
  if (LooksLikeVCard(head)) return TDataFormat::VCard;
  if (const std::optional<TDataFormat> sheet = SpreadsheetFormatOf(location, head, ext)) return *sheet;
  if (ext == "vcf" || ext == "vcard") return TDataFormat::VCard;
  if (ext == "xls") return TDataFormat::LegacyExcel;
  return TDataFormat::Csv;
}

std::unique_ptr<TRowReader> OpenRows(const TDataLocation& location, const TDataOptions& options) {
  const TDataFormat format = options.format == TDataFormat::Detect ? DataFormatOf(location) : options.format;
  switch (format) {
    case TDataFormat::Detect:
    case TDataFormat::Csv: return std::make_unique<TCsvRows>(location, options.csv);
    // The reader gets a function and not a stream, so it is able to start over from the beginning;
    // the copied location keeps held bytes alive.
    case TDataFormat::VCard: return std::make_unique<TVCardReader>([location] { return location.stream(); });
    case TDataFormat::OpenDocument:
    case TDataFormat::OfficeOpenXml: return OpenSpreadsheetRows(location, format, options.sheet);
    case TDataFormat::LegacyExcel: return OpenXlsRows(location, options);
  }
  throw EDataError("data of an unknown kind");
}

std::vector<std::string> SheetNames(const TDataLocation& location) {
  const TDataFormat format = DataFormatOf(location);
  if (format == TDataFormat::OpenDocument || format == TDataFormat::OfficeOpenXml)
    return SpreadsheetSheetNames(location, format);
  if (format == TDataFormat::LegacyExcel) return XlsSheetNames(location);
  return {};
}

}  // namespace tovrell
