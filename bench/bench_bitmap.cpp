// Loading a picture file: the bitmap reader against one read of the same
// bytes (the least any loader must do), for the three decoding paths:
// 24 bits (rows copied as they stand), 8 bits with a palette (Qt's reader)
// and 16-bit bit fields (our own decoder).

#include "BitmapFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

using namespace tovrell;

namespace {

constexpr int Width = 1600;
constexpr int Height = 1200;

void put(QByteArray& b, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

QByteArray bitmapBytes(int bits) {
  const int stride = ((Width * bits + 31) / 32) * 4;
  const bool masks = bits == 16;
  const int palette = bits == 8 ? 256 * 4 : 0;
  const int offset = 14 + 40 + (masks ? 12 : 0) + palette;
  QByteArray b("BM");
  put(b, offset + stride * Height, 4);
  put(b, 0, 4);
  put(b, offset, 4);
  put(b, 40, 4);
  put(b, Width, 4);
  put(b, Height, 4);
  put(b, 1, 2);
  put(b, bits, 2);
  put(b, masks ? 3 : 0, 4);
  put(b, stride * Height, 4);
  put(b, 2835, 4);
  put(b, 2835, 4);
  put(b, bits == 8 ? 256 : 0, 4);
  put(b, 0, 4);
  if (masks) {
    put(b, 0xF800, 4);
    put(b, 0x07E0, 4);
    put(b, 0x001F, 4);
  }
  for (int i = 0; i < palette / 4; ++i) put(b, static_cast<std::uint32_t>(i * 0x010203), 4);
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < stride; ++x) b.append(static_cast<char>((x * 7 + y * 13) & 0xFF));
  return b;
}

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

QString fileFor(int bits) {
  const QString path = folder().filePath(QStringLiteral("picture%1.bmp").arg(bits));
  if (!QFile::exists(path)) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bitmapBytes(bits));
  }
  return path;
}

void BM_ReadBytes(benchmark::State& state) {
  const QString path = fileFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    benchmark::DoNotOptimize(file.readAll());
  }
}

void BM_LoadBitmapFile(benchmark::State& state) {
  const QString path = fileFor(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LoadBitmapFile(path));
}

BENCHMARK(BM_ReadBytes)->Arg(24)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBitmapFile)->Arg(24)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// Prints each load beside its baseline once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const char* bits : {"24", "8", "16"}) {
      const double base = times_["BM_ReadBytes/" + std::string(bits)];
      const double load = times_["BM_LoadBitmapFile/" + std::string(bits)];
      if (base > 0 && load > 0)
        std::printf("%s-bit %dx%d: load %.2f ms, one read %.2f ms, ratio %.1f\n", bits, Width, Height, load,
                    base, load / base);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
