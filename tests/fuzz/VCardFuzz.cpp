// Any bytes either read as contacts or are refused with a data error naming
// its line. Every row is as wide as the header, every value is UTF-8, and a
// second read of the same bytes gives the same rows.

#include "CodePage.h"
#include "CsvReader.h"
#include "VCardReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using namespace tovrell;

namespace {

std::vector<std::vector<std::string>> ReadAll(std::string_view bytes) {
  TVCardReader reader([bytes] { return CsvSourceOf(bytes); });
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> fields;
  while (reader.next(fields)) rows.push_back(fields);
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::string>> rows;
  try {
    rows = ReadAll(bytes);
  } catch (const EDataError& e) {
    if (!std::string_view(e.what()).starts_with("line ")) std::abort();
    return 0;
  }
  if (rows.empty()) std::abort();
  for (const auto& row : rows) {
    if (row.size() != rows.front().size()) std::abort();
    for (const std::string& value : row)
      if (!IsUtf8(value)) std::abort();
  }
  if (ReadAll(bytes) != rows) std::abort();
  return 0;
}
