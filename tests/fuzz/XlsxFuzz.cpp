// Office Open XML workbooks: an archive, or a worksheet, then after NUL
// bytes the shared strings, the styles, the workbook and its relationships,
// stored into one with the parts left out filled in. See SheetFuzz.h.

#include "SheetFuzz.h"
#include "XlsxReader.h"

using namespace tovrell;

namespace {

constexpr const char* Main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The sheet's r:id, rId1, has to match an Id in DefaultRelationships, which leads on to
// worksheets/sheet1.xml; change one and the other must follow.
std::string DefaultWorkbook() {
  return std::string("<workbook xmlns=\"") + Main + "\" xmlns:r=\"" + Relationships +
         "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

std::string DefaultRelationships() {
  const std::string type = std::string(Relationships) + "/";
  return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
         type +
         "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" +
         type +
         "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" +
         type + "styles\" Target=\"styles.xml\"/></Relationships>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built with an explicit size, so the NUL bytes that separate the parts survive the copy.
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // Input that opens with a ZIP local file header goes to the reader unchanged.
  if (!bytes.starts_with("PK\x03\x04")) {
    std::vector<std::string> xml = sheet_fuzz::SplitAtNul(bytes);
    // Makes indexes 0 to 4 valid whatever the input: two pieces gain three empty ones, and a sixth
    // is dropped.
    xml.resize(5);
    if (xml[3].empty()) xml[3] = DefaultWorkbook();
    if (xml[4].empty()) xml[4] = DefaultRelationships();
    sheet_fuzz::TParts parts{{"xl/workbook.xml", xml[3]},
                             {"xl/_rels/workbook.xml.rels", xml[4]},
                             {"xl/worksheets/sheet1.xml", xml[0]}};
    // Left out when empty, though the default relationships still name it, so a reference to an
    // absent part is exercised too.
    if (!xml[1].empty()) parts.emplace_back("xl/sharedStrings.xml", xml[1]);
    if (!xml[2].empty()) parts.emplace_back("xl/styles.xml", xml[2]);
    bytes = sheet_fuzz::ZipOf(parts);
  }
  // bytes is moved from here and must not be used below.
  const TDataLocation location = DataHeldInMemory(std::move(bytes))();
  // Both callbacks hold location by reference, and it lives until this function returns.
  sheet_fuzz::ReadChecked([&](const std::string& sheet) { return OpenXlsxRows(location, sheet); },
                          [&] { return XlsxSheetNames(location); });
  return 0;
}
