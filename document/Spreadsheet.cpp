/*
 * Finds out whether data is a spreadsheet and hands it to the reader of its format. The evidence
 * is tried in order: the first bytes, then the entries of the zip archive, then the extension. A
 * build without the readers still tells the format from the first bytes or the extension, but
 * opening rows or listing sheets then throws.
 */
#include "Spreadsheet.h"

#ifdef TOVRELL_WITH_SPREADSHEETS
#include "OdsReader.h"
#include "XlsxReader.h"
#include "XlsxWorkbook.h"
#include "ZipArchive.h"
#endif

namespace tovrell {

namespace {

#ifndef TOVRELL_WITH_SPREADSHEETS
constexpr const char* CannotReadHere =
    "this build of the program cannot read spreadsheets (.ods, .xlsx); save the sheet as CSV";
#endif
constexpr std::string_view OdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

// An OpenDocument package starts with its media type, stored as the
// archive's first entry "mimetype", so its first bytes tell it.
bool StartsAsOds(std::string_view head) {
  // A zip entry's header has 30 fixed bytes before the name. Bytes 26 and 27 hold the name's
  // length, 28 and 29 the length of the extra field after the name, low byte first. With no extra
  // field the media type starts at byte 38.
  constexpr std::size_t NameAt = 30;
  return head.starts_with("PK\x03\x04") && head.size() > NameAt + 8 && head.substr(NameAt, 8) == "mimetype" &&
         static_cast<unsigned char>(head[26]) == 8 && head[27] == 0 &&
         head.substr(NameAt + 8 +
                     (static_cast<unsigned char>(head[28]) | static_cast<unsigned char>(head[29]) << 8))
             .starts_with(OdsMimeType);
}

#ifdef TOVRELL_WITH_SPREADSHEETS
// The kind of a zip archive that does not start as an OpenDocument package should.
std::optional<TDataFormat> ArchiveFormat(const TDataLocation& location) {
  try {
    const TZipArchive archive(location);
    if (archive.has("mimetype")) {
      TZipPart part = archive.open("mimetype", OdsMimeType.size() + 64);
      // One byte more than the media type, so that a longer entry that merely begins with it
      // compares unequal.
      char type[OdsMimeType.size() + 1];
      std::size_t got = 0;
      // One read may give only part of the entry, so reading goes on until the buffer is full or
      // the entry ends.
      while (got < sizeof type) {
        const std::size_t n = part.read(type + got, sizeof type - got);
        if (n == 0) break;
        got += n;
      }
      if (std::string_view(type, got) == OdsMimeType) return TDataFormat::OpenDocument;
    }
    if (archive.has(std::string(XlsxWorkbookPart))) return TDataFormat::OfficeOpenXml;
  } catch (const EDataError&) {
    // Not a readable archive: the extension decides, and the reader says why.
  }
  return std::nullopt;
}
#endif

}  // namespace

std::optional<TDataFormat> SpreadsheetFormatOf(const TDataLocation& location, std::string_view head,
                                               std::string_view ext) {
  if (StartsAsOds(head)) return TDataFormat::OpenDocument;
#ifdef TOVRELL_WITH_SPREADSHEETS
  // An archive of neither kind does not end the search; its extension is still tried.
  if (head.starts_with("PK\x03\x04"))
    if (const std::optional<TDataFormat> format = ArchiveFormat(location)) return format;
#else
  (void)location;
#endif
  // The comparison is exact: `ext` has to come in lower case and without its dot.
  if (ext == "ods" || ext == "ots") return TDataFormat::OpenDocument;
  if (ext == "xlsx" || ext == "xlsm") return TDataFormat::OfficeOpenXml;
  return std::nullopt;
}

std::unique_ptr<TRowReader> OpenSpreadsheetRows(const TDataLocation& location, TDataFormat format,
                                                const std::string& sheet) {
#ifdef TOVRELL_WITH_SPREADSHEETS
  // Any format but OpenDocument goes to the xlsx reader, so callers pass only a format that
  // SpreadsheetFormatOf gave.
  if (format == TDataFormat::OpenDocument) return OpenOdsRows(location, sheet);
  return OpenXlsxRows(location, sheet);
#else
  (void)location, (void)format, (void)sheet;
  throw EDataError(CannotReadHere);
#endif
}

std::vector<std::string> SpreadsheetSheetNames(const TDataLocation& location, TDataFormat format) {
#ifdef TOVRELL_WITH_SPREADSHEETS
  return format == TDataFormat::OpenDocument ? OdsSheetNames(location) : XlsxSheetNames(location);
#else
  (void)location, (void)format;
  throw EDataError(CannotReadHere);
#endif
}

}  // namespace tovrell
