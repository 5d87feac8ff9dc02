/*
 * Makes the same numbered address rows in three formats. AddressOf computes a row from its number
 * alone, so the CSV, workbook and spreadsheet for one row count hold equal data without sharing
 * any state. CsvOf returns its text, while WriteXlsx and WriteOds build their XML fully in memory
 * and pass it to WriteZip as named parts. Rows count from 1, and a count of zero leaves just the
 * header row.
 */
#pragma once
// The merge benchmarks' rows as each kind of data holds them: CSV, an .xlsx
// workbook with its strings shared (as spreadsheets write them, every name
// and note its own string) and an .ods spreadsheet, written with libzip.

#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tovrell::bench {

struct TAddress {
  std::string name, street, city, note;
  int postcode = 0;
};

// Streets repeat every 300 rows and towns every 50, while names, notes and postcodes differ: row
// 301 gives "Long Street 1", "Town 1" and 10301. WriteXlsx sizes its tables by the same two
// moduli, so change them together.
inline TAddress AddressOf(int i) {
  return {"Person number " + std::to_string(i), "Long Street " + std::to_string(i % 300),
          "Town " + std::to_string(i % 50), "Note for row " + std::to_string(i) + "\r\nsecond line",
          10000 + i};
}

// Nothing is escaped here. The note is quoted because it holds a line break; the other fields must
// stay free of semicolons, quotes and line breaks, and the note free of quotes.
inline std::string CsvOf(int rows) {
  std::string data = "Name;Street;Postcode;City;Note\r\n";
  for (int i = 1; i <= rows; ++i) {
    const TAddress a = AddressOf(i);
    data +=
        a.name + ";" + a.street + ";" + std::to_string(a.postcode) + ";" + a.city + ";\"" + a.note + "\"\r\n";
  }
  return data;
}

inline void WriteZip(const std::filesystem::path& path,
                     const std::vector<std::pair<std::string, std::string>>& parts) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot write " + path.string());
  for (const auto& [name, data] : parts) {
    // The final 0 leaves the bytes owned by parts: libzip neither copies nor frees them and reads
    // them during zip_close, so parts must stay alive and unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0)
      throw std::runtime_error("cannot write " + path.string());
    // OpenDocument wants this entry uncompressed, so that the type can be read straight from the
    // file's first bytes.
    if (name == "mimetype") zip_set_file_compression(archive, 0, ZIP_CM_STORE, 0);
  }
  // The archive is compressed and written out here, so a full disk shows up at this call and not
  // while adding parts.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path.string());
}

// For element content only, as quotes are not escaped. A bare carriage return would be turned into
// a line feed by an XML parser, hence the escape; the line feed itself passes through.
inline std::string XmlText(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '\r')
      out += "_x000D_";  // as a spreadsheet writes a carriage return
    else
      out += c;
  }
  return out;
}

inline void WriteXlsx(const std::filesystem::path& path, int rows) {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"" +
                      main + "\"><sheetData>";
  std::string strings;
  int count = 0;
  // Streets and towns repeat, so each is one string, numbered as first met.
  std::vector<int> streets(300, -1), towns(50, -1);
  // Returns the index the string gets in the shared table, which is its position in strings. The
  // five headers take 0 to 4, then row 1's street takes 5 and its town 6.
  const auto shared = [&](const std::string& text) {
    strings += "<si><t>" + XmlText(text) + "</t></si>";
    return count++;
  };
  const auto cell = [&](const std::string& ref, int index) {
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
  };
  sheet += "<row r=\"1\">";
  const char* header[] = {"Name", "Street", "Postcode", "City", "Note"};
  for (int c = 0; c < 5; ++c)
    sheet += cell(std::string(1, static_cast<char>('A' + c)) + "1", shared(header[c]));
  sheet += "</row>";
  for (int i = 1; i <= rows; ++i) {
    const TAddress a = AddressOf(i);
    const std::string r = std::to_string(i + 1);
    // -1 marks a street not yet stored. Row 301 lands on slot 1 again and reuses index 5.
    int& street = streets[static_cast<std::size_t>(i % 300)];
    if (street < 0) street = shared(a.street);
    int& town = towns[static_cast<std::size_t>(i % 50)];
    if (town < 0) town = shared(a.city);
    // The two calls to shared may run in either order; each cell still gets its own string's
    // index. The postcode has no t="s", so its value is the number itself and not an index.
    sheet += "<row r=\"" + r + "\">" + cell("A" + r, shared(a.name)) + cell("B" + r, street) + "<c r=\"C" +
             r + "\"><v>" + std::to_string(a.postcode) + "</v></c>" + cell("D" + r, town) +
             cell("E" + r, shared(a.note)) + "</row>";
  }
  sheet += "</sheetData></worksheet>";
  WriteZip(path,
           {
               {"[Content_Types].xml",
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
               {"xl/workbook.xml",
                "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                    "\"><sheets><sheet name=\"Addresses\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
               {"xl/_rels/workbook.xml.rels",
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"" +
                    rel +
                    "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                    "<Relationship Id=\"rId2\" Type=\"" +
                    rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
               {"xl/worksheets/sheet1.xml", sheet},
               {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\">" + strings + "</sst>"},
           });
}

inline void WriteOds(const std::filesystem::path& path, int rows) {
  const auto text = [](std::string_view value) {
    std::string out = "<table:table-cell office:value-type=\"string\"><text:p>";
    for (const char c : value) {
      // The line feed alone splits paragraphs, so "a\r\nb" becomes two paragraphs, "a" and "b", in
      // one cell.
      if (c == '\r') continue;
      if (c == '\n')
        out += "</text:p><text:p>";
      else if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else
        out += c;
    }
    return out + "</text:p></table:table-cell>";
  };
  std::string body = "<table:table-row>" + text("Name") + text("Street") + text("Postcode") + text("City") +
                     text("Note") + "</table:table-row>";
  for (int i = 1; i <= rows; ++i) {
    const TAddress a = AddressOf(i);
    const std::string postcode = std::to_string(a.postcode);
    body += "<table:table-row>" + text(a.name) + text(a.street) +
            "<table:table-cell office:value-type=\"float\" "
            "office:value=\"" +
            postcode + "\"><text:p>" + postcode + "</text:p></table:table-cell>" + text(a.city) +
            text(a.note) + "</table:table-row>";
  }
  // The mimetype part must stay first, since WriteZip adds parts in the order given.
  WriteZip(
      path,
      {
          {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
          {"content.xml",
           "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"Addresses\">" +
               body +
               "</table:table></office:spreadsheet></office:body>"
               "</office:document-content>"},
      });
}

}  // namespace tovrell::bench
