// Reading mail-merge data from spreadsheets, rows per second: 100,000 rows
// as .xlsx and .ods beside the same rows as CSV, each read through OpenRows
// as the merge reads them, and beside the floor of each workbook: its parts
// inflated by libzip and run through expat with no handler at all, the
// least any reader of the format does. The merge of the same data (drawing
// and writing the pages) is bench_merge; the peak memory of a whole merge
// against the number of rows is bench/process.py.

#include "DataSource.h"
#include "SheetData.h"

#include <expat.h>
#include <zip.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tovrell;

namespace {

constexpr int Rows = 100000;

struct TFiles {
  std::filesystem::path folder, csv, xlsx, ods;
  TFiles() {
    folder = std::filesystem::temp_directory_path() / ("tovrell-bench-sheets-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    csv = folder / "rows.csv";
    xlsx = folder / "rows.xlsx";
    ods = folder / "rows.ods";
    std::ofstream(csv, std::ios::binary) << bench::CsvOf(Rows);
    bench::WriteXlsx(xlsx, Rows);
    bench::WriteOds(ods, Rows);
  }
  ~TFiles() { std::filesystem::remove_all(folder); }
};

const TFiles& Files() {
  static const TFiles files;
  return files;
}

void Report(benchmark::State& state) {
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(Rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void Read(benchmark::State& state, const std::filesystem::path& path) {
  std::vector<std::string> fields;
  for (auto _ : state) {
    const std::unique_ptr<TRowReader> reader = OpenRows(DataFileAt(path)());
    std::size_t rows = 0;
    while (reader->next(fields)) ++rows;
    if (rows != Rows + 1) state.SkipWithError("the rows read are not the rows written");
  }
  Report(state);
}

// The parts inflated and parsed, nothing made of them.
void Floor(benchmark::State& state, const std::filesystem::path& path, std::vector<const char*> parts) {
  std::vector<char> buffer(128 * 1024);
  for (auto _ : state) {
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    for (const char* name : parts) {
      zip_file_t* file = zip_fopen(archive, name, 0);
      XML_Parser parser = XML_ParserCreateNS(nullptr, '\x01');
      for (zip_int64_t n; (n = zip_fread(file, buffer.data(), buffer.size())) > 0;)
        XML_Parse(parser, buffer.data(), static_cast<int>(n), XML_FALSE);
      if (XML_Parse(parser, nullptr, 0, XML_TRUE) != XML_STATUS_OK) state.SkipWithError("not well-formed");
      XML_ParserFree(parser);
      zip_fclose(file);
    }
    zip_discard(archive);
  }
  Report(state);
}

void BM_ReadCsv(benchmark::State& state) { Read(state, Files().csv); }
void BM_ReadXlsx(benchmark::State& state) { Read(state, Files().xlsx); }
void BM_FloorXlsx(benchmark::State& state) {
  Floor(state, Files().xlsx, {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"});
}
void BM_ReadOds(benchmark::State& state) { Read(state, Files().ods); }
void BM_FloorOds(benchmark::State& state) { Floor(state, Files().ods, {"content.xml"}); }
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorXlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorOds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
