// Any bytes either read as records or are refused with the reader's own
// error; records written back with every field quoted read as the same
// records again.

#include "CodePage.h"
#include "CsvReader.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

std::vector<std::vector<std::string>> ReadAll(TCsvReader& reader) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  while (reader.next(fields)) records.push_back(fields);
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::vector<std::string>> records;
  char separator = 0;
  try {
    TCsvReader reader(CsvSourceOf(bytes), {});
    separator = reader.separator();
    records = ReadAll(reader);
  } catch (const ECsvError&) {
    return 0;
  }
  std::string written;
  for (const auto& record : records) {
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (!IsUtf8(record[i])) std::abort();
      if (i > 0) written += separator;
      written += '"';
      for (const char c : record[i]) written += c == '"' ? std::string("\"\"") : std::string(1, c);
      written += '"';
    }
    written += "\r\n";
  }
  TCsvReader again(CsvSourceOf(written), {separator, TCsvEncoding::Utf8});
  if (ReadAll(again) != records) std::abort();
  return 0;
}
