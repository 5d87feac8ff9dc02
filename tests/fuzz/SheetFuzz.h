#pragma once
// What the two spreadsheet fuzz targets share. An input is a whole archive
// or, so that the fuzzer reaches the XML behind the archive's checksums,
// XML parts joined by NUL bytes (which no XML holds), stored into an archive
// here with the parts it lacks filled in. Whatever the input, the reader
// either gives rows or refuses with its own error, and every row it gives
// keeps the row interface's promises.

#include "CodePage.h"
#include "DataSource.h"
#include "SheetRows.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sheet_fuzz {

using TParts = std::vector<std::pair<std::string, std::string>>;

inline std::uint32_t Crc32(std::string_view data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

inline void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

// A zip archive of `parts`, stored without compression.
inline std::string ZipOf(const TParts& parts) {
  std::string out, central;
  for (const auto& part : parts) {
    const std::string& name = part.first;
    const std::string& data = part.second;
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    const std::uint32_t crc = Crc32(data);
    const auto size = static_cast<std::uint32_t>(data.size());
    const auto header = [&](std::string& to, bool inCentral) {
      Put(to, inCentral ? 0x02014B50 : 0x04034B50, 4);
      if (inCentral) Put(to, 20, 2);
      for (const std::uint32_t field : {20u, 0u, 0u, 0u, 0x21u}) Put(to, field, 2);
      Put(to, crc, 4);
      Put(to, size, 4);
      Put(to, size, 4);
      Put(to, static_cast<std::uint32_t>(name.size()), 2);
      Put(to, 0, 2);
      if (inCentral) {
        for (int i = 0; i < 3; ++i) Put(to, 0, 2);
        Put(to, 0, 4);
        Put(to, offset, 4);
      }
      to += name;
    };
    header(out, false);
    out += data;
    header(central, true);
  }
  const auto at = static_cast<std::uint32_t>(out.size());
  out += central;
  Put(out, 0x06054B50, 4);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(parts.size()), 2);
  Put(out, static_cast<std::uint32_t>(parts.size()), 2);
  Put(out, static_cast<std::uint32_t>(central.size()), 4);
  Put(out, at, 4);
  Put(out, 0, 2);
  return out;
}

inline std::vector<std::string> SplitAtNul(std::string_view input) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t nul = input.find('\0', start);
    parts.emplace_back(
        input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) return parts;
    start = nul + 1;
  }
}

// Reads every row the reader gives, and checks them.
inline void ReadChecked(const std::function<std::unique_ptr<tovrell::TRowReader>(const std::string&)>& open,
                        const std::function<std::vector<std::string>()>& sheetNames) {
  try {
    const std::unique_ptr<tovrell::TRowReader> reader = open({});
    const std::string sheet = reader->settled().sheet;
    std::vector<std::string> fields;
    while (reader->next(fields)) {
      if (fields.empty() || fields.back().empty()) std::abort();  // no empty row, no empty cell at the end
      if (fields.size() > tovrell::TSheetRows::MaxColumns) std::abort();
      for (const std::string& field : fields)
        if (!tovrell::IsUtf8(field) || field.size() > tovrell::TSheetRows::MaxCellBytes) std::abort();
    }
    // The sheet read is one of the sheets there are.
    bool listed = false;
    for (const std::string& name : sheetNames()) listed = listed || name == sheet;
    if (!listed) std::abort();
  } catch (const tovrell::EDataError&) {
  }
}

}  // namespace sheet_fuzz
