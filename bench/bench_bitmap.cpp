// Loading a picture file beside the floor for its bytes: the fastest way this
// machine has to get the same file's bytes into fresh memory, measured in the
// same run. Two floors run, and the faster one counts: a read() into a buffer
// backed by transparent huge pages, and a populated mapping of the file copied
// into such a buffer. Summaries are medians of repetitions, with their range.
//
// The files go to $TOVRELL_BENCH_DIR, or the system's temporary folder.

#include "BitmapFile.h"
#include "Floors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

struct Form {
  int bits;
  int width;
  int height;

  std::string name() const {
    return std::to_string(bits) + "bit/" + std::to_string(width) + "x" + std::to_string(height);
  }
};

// 24 bits is the form the budget is set for; the others show what a
// conversion costs beside it.
const Form Forms[] = {
    {24, 1600, 1200}, {24, 6000, 4000}, {32, 1600, 1200}, {16, 1600, 1200}, {8, 1600, 1200}};

void put(QByteArray& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray bitmapBytes(const Form& form) {
  const qint64 stride = ((qint64{form.width} * form.bits + 31) / 32) * 4;
  const bool masks = form.bits == 16;
  const int palette = form.bits == 8 ? 256 * 4 : 0;
  const qint64 offset = 14 + 40 + (masks ? 12 : 0) + palette;
  const qint64 pixels = stride * form.height;
  QByteArray b("BM");
  b.reserve(offset + pixels);
  put(b, static_cast<std::uint32_t>(offset + pixels), 4);
  put(b, 0, 4);
  put(b, static_cast<std::uint32_t>(offset), 4);
  put(b, 40, 4);
  put(b, static_cast<std::uint32_t>(form.width), 4);
  put(b, static_cast<std::uint32_t>(form.height), 4);
  put(b, 1, 2);
  put(b, static_cast<std::uint32_t>(form.bits), 2);
  put(b, masks ? 3 : 0, 4);
  put(b, static_cast<std::uint32_t>(pixels), 4);
  put(b, 2835, 4);
  put(b, 2835, 4);
  put(b, form.bits == 8 ? 256 : 0, 4);
  put(b, 0, 4);
  if (masks) {
    put(b, 0xF800, 4);
    put(b, 0x07E0, 4);
    put(b, 0x001F, 4);
  }
  for (int i = 0; i < palette / 4; ++i) put(b, static_cast<std::uint32_t>(i * 0x010203), 4);
  const qint64 start = b.size();
  b.resize(start + pixels);
  std::uint32_t state = 12345;
  for (qint64 i = start; i < b.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    b[i] = static_cast<char>(state >> 24);
  }
  return b;
}

QTemporaryDir& folder() {
  static QTemporaryDir dir = [] {
    const QByteArray chosen = qgetenv("TOVRELL_BENCH_DIR");
    return chosen.isEmpty()
               ? QTemporaryDir()
               : QTemporaryDir(
                     QDir(QString::fromLocal8Bit(chosen)).filePath(QStringLiteral("tovrell-bench-XXXXXX")));
  }();
  return dir;
}

QString fileFor(const Form& form) {
  const QString path = folder().filePath(QString::fromStdString(form.name()).replace('/', '-') + ".bmp");
  if (!QFile::exists(path)) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bitmapBytes(form)) < 0) std::abort();
  }
  return path;
}

// The floors, from the same file: its bytes into fresh memory by the faster
// of the machine's two ways.
void FloorHugePageRead(benchmark::State& state, const Form& form) {
  const std::filesystem::path path = QFile::encodeName(fileFor(form)).toStdString();
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  for (auto _ : state) tovrell::bench::ReadIntoHugePages(path, size);
}

void FloorMappedCopy(benchmark::State& state, const Form& form) {
  const std::filesystem::path path = QFile::encodeName(fileFor(form)).toStdString();
  const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
  for (auto _ : state) tovrell::bench::MapAndCopy(path, size);
}

void Load(benchmark::State& state, const Form& form) {
  const QString path = fileFor(form);
  for (auto _ : state) benchmark::DoNotOptimize(LoadBitmapFile(path));
}

double smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void registerAll() {
  for (const Form& form : Forms) {
    const int repetitions = form.width * form.height > 4'000'000 ? 7 : 9;
    for (auto [kind, run] : {std::pair{"FloorHugePageRead", &FloorHugePageRead},
                             std::pair{"FloorMappedCopy", &FloorMappedCopy}, std::pair{"Load", &Load}})
      benchmark::RegisterBenchmark((std::string(kind) + "/" + form.name()).c_str(), run, form)
          ->Unit(benchmark::kMillisecond)
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true)
          ->ComputeStatistics("min", smallest)
          ->ComputeStatistics("max", largest);
  }
}

// Prints each load beside the faster floor once all have run: medians, and
// the range of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate) {
        const std::string name = run.run_name.str();
        times_[name.substr(0, name.find("/repeats:"))][run.aggregate_name] = run.GetAdjustedRealTime();
      }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const Form& form : Forms) {
      auto& load = times_["Load/" + form.name()];
      auto& huge = times_["FloorHugePageRead/" + form.name()];
      auto& mapped = times_["FloorMappedCopy/" + form.name()];
      if (!load.count("median") || !huge.count("median") || !mapped.count("median")) continue;
      const bool hugeFaster = huge["median"] <= mapped["median"];
      auto& floor = hugeFaster ? huge : mapped;
      std::printf("%s: load %.2f ms (%.2f-%.2f), floor %.2f ms (%.2f-%.2f, %s), ratio %.2f%s\n",
                  form.name().c_str(), load["median"], load["min"], load["max"], floor["median"],
                  floor["min"], floor["max"], hugeFaster ? "huge-page read" : "mapped copy",
                  load["median"] / floor["median"], form.bits == 24 ? " (target <= 3)" : "");
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
