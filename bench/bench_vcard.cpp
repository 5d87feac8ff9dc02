// Reading 100,000 contacts of an address book's vCard 3.0 export (folded
// lines, escapes, typed addresses, properties the merge skips) as merge
// rows, both of its passes, beside the same contacts' columns as a CSV read
// by the CSV reader (the speed a merge of a spreadsheet has), and beside
// the floor: the same bytes cut into their lines with memchr, the least any
// reader of them does. All read from memory, so only the reading counts.

#include "CsvReader.h"
#include "VCardReader.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

constexpr int Contacts = 100000;

const std::string& VCards() {
  static const std::string data = [] {
    std::string all;
    for (int i = 1; i <= Contacts; ++i) {
      const std::string n = std::to_string(i);
      all += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Address Book//EN\r\n";
      all += "N:Smirnova-" + n + ";Anna;Petrovna;;\r\nFN:Anna Petrovna Smirnova-" + n + "\r\n";
      all += "ORG:Romashka\\, Ltd.;Sales\r\nTITLE:Manager\r\n";
      all += "EMAIL;TYPE=INTERNET;TYPE=HOME:anna" + n + "@example.org\r\n";
      all += "TEL;TYPE=CELL:+7 900 " + n + "\r\nTEL;TYPE=WORK:+7 495 " + n + "\r\n";
      all += "item1.ADR;TYPE=HOME;TYPE=pref:;Flat " + n + ";Lenina Street " + n +
             ",Building 2;Moscow;;101000;Russia\r\nitem1.X-ABLabel:_$!<Home>!$_\r\n";
      all += "ADR;TYPE=WORK:;;Tverskaya Street 7;Moscow;;125009;Russia\r\n";
      all += "NOTE:Met at the fair in " + n +
             "\\nCall after six; the long note folds here as expor\r\n"
             " ters fold it\r\n";
      all += "END:VCARD\r\n";
    }
    return all;
  }();
  return data;
}

// The rows the vCards give, as a CSV with each field quoted.
const std::string& Csv() {
  static const std::string data = [] {
    const std::string& vcards = VCards();
    TVCardReader reader([&vcards] { return CsvSourceOf(vcards); });
    std::string all;
    std::vector<std::string> fields;
    while (reader.next(fields)) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) all += ',';
        all += '"';
        for (const char c : fields[i]) all += c == '"' ? std::string("\"\"") : std::string(1, c);
        all += '"';
      }
      all += "\r\n";
    }
    return all;
  }();
  return data;
}

void Report(benchmark::State& state, const std::string& data) {
  state.counters["contacts/s"] = benchmark::Counter(
      static_cast<double>(Contacts) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(data.size()) * state.iterations());
}

void BM_VCardRows(benchmark::State& state) {
  const std::string& data = VCards();
  for (auto _ : state) {
    TVCardReader reader([&data] { return CsvSourceOf(data); });
    std::vector<std::string> fields;
    std::size_t rows = 0;
    while (reader.next(fields)) ++rows;
    if (rows != Contacts + 1) state.SkipWithError("not every contact was read");
  }
  Report(state, data);
}

void BM_CsvOfTheSameRows(benchmark::State& state) {
  const std::string& data = Csv();
  for (auto _ : state) {
    TCsvReader reader(CsvSourceOf(data), {',', TCsvEncoding::Utf8});
    std::vector<std::string> fields;
    std::size_t rows = 0;
    while (reader.next(fields)) ++rows;
    if (rows != Contacts + 1) state.SkipWithError("not every row was read");
  }
  Report(state, data);
}

void BM_FloorLinesOfTheVCards(benchmark::State& state) {
  const std::string& data = VCards();
  for (auto _ : state) {
    std::size_t lines = 0;
    for (const char* at = data.data();
         const void* end = std::memchr(at, '\n', data.data() + data.size() - at);
         at = static_cast<const char*>(end) + 1)
      ++lines;
    benchmark::DoNotOptimize(lines);
  }
  Report(state, data);
}

BENCHMARK(BM_VCardRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvOfTheSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorLinesOfTheVCards)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
