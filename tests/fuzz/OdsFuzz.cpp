// OpenDocument spreadsheets: an archive, or content.xml (and the manifest
// after a NUL) stored into one. See SheetFuzz.h.

#include "OdsReader.h"
#include "SheetFuzz.h"

using namespace tovrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Without the zip signature the input is taken as XML; even empty input splits into one part, so
  // xml[0] exists.
  if (!bytes.starts_with("PK\x03\x04")) {
    const std::vector<std::string> xml = sheet_fuzz::SplitAtNul(bytes);
    sheet_fuzz::TParts parts{{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                             {"content.xml", xml[0]}};
    // From "a\0b\0c", a becomes content.xml, b the manifest, and c is dropped.
    if (xml.size() > 1) parts.emplace_back("META-INF/manifest.xml", xml[1]);
    bytes = sheet_fuzz::ZipOf(parts);
  }
  const TDataLocation location = DataHeldInMemory(std::move(bytes))();
  // Both callbacks use the same location, so the sheet read can be checked against the names
  // listed.
  sheet_fuzz::ReadChecked([&](const std::string& sheet) { return OpenOdsRows(location, sheet); },
                          [&] { return OdsSheetNames(location); });
  return 0;
}
