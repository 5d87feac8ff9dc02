// Loading a 6000 x 4000 PNG and JPEG into the document's picture, against
// Qt's own image reader alone on the same file: the conversion to the
// document's layout should cost next to nothing beside the decoding. Then the
// picture dialog's side: the longest time the window's event loop is kept
// from running while a 6000 x 4000 bitmap is highlighted.

#include "PictureFile.h"
#include "PicturePreload.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <cstdio>
#include <map>
#include <string>

using namespace tovrell;

namespace {

constexpr int Width = 6000;
constexpr int Height = 4000;

QTemporaryDir& folder() {
  static QTemporaryDir dir;
  return dir;
}

// A photo-like picture: smooth gradients with some fine detail, so neither
// format gets an unusually easy or hard time.
const QImage& photo() {
  static const QImage image = [] {
    QImage made(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(made.scanLine(y));
      for (int x = 0; x < Width; ++x)
        line[x] =
            qRgb((x / 24 + ((x * y) >> 9)) & 0xFF, (y / 16 + (x ^ y) % 7) & 0xFF, ((x + y) / 40) & 0xFF);
    }
    return made;
  }();
  return image;
}

QString fileFor(const char* format) {
  const QString path = folder().filePath(QStringLiteral("photo.") + QString::fromLatin1(format));
  if (!QFile::exists(path)) photo().save(path, format, std::string(format) == "jpg" ? 90 : -1);
  return path;
}

const char* formatOf(const benchmark::State& state) { return state.range(0) == 0 ? "png" : "jpg"; }

void BM_QtReaderAlone(benchmark::State& state) {
  const QString path = fileFor(formatOf(state));
  for (auto _ : state) {
    QImageReader reader(path);
    reader.setAllocationLimit(0);
    benchmark::DoNotOptimize(reader.read());
  }
}

void BM_LoadPictureFile(benchmark::State& state) {
  const QString path = fileFor(formatOf(state));
  for (auto _ : state) benchmark::DoNotOptimize(LoadPictureFile(path));
}

BENCHMARK(BM_QtReaderAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_LoadPictureFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The longest wait between two turns of an event loop while it runs.
class TurnWatch {
 public:
  explicit TurnWatch(QEventLoop& loop) {
    ticks_.setInterval(1);
    QObject::connect(&ticks_, &QTimer::timeout, &loop, [this] { turn(); });
    sinceLastTurn_.start();
    ticks_.start();
  }
  void turn() {
    longest = std::max(longest, sinceLastTurn_.nsecsElapsed() / 1e6);
    sinceLastTurn_.restart();
  }
  double longest = 0;

 private:
  QElapsedTimer sinceLastTurn_;
  QTimer ticks_;
};

QString bitmapFile() {
  const QString path = folder().filePath(QStringLiteral("photo.bmp"));
  if (!QFile::exists(path)) photo().convertToFormat(QImage::Format_RGB888).save(path, "BMP");
  return path;
}

// From highlighting a large bitmap until its preview is on a pixmap, as the
// dialog shows it (its whole picture is decoded on by then or after).
void BM_HighlightBlocksTheWindow(benchmark::State& state) {
  const QString path = bitmapFile();
  double longest = 0;
  for (auto _ : state) {
    TPicturePreload preload;
    QEventLoop loop;
    QObject::connect(&preload, &TPicturePreload::previewReady, &loop,
                     [&](const QString&, const QImage& image) {
                       benchmark::DoNotOptimize(QPixmap::fromImage(image));
                       // Confirming now waits for the whole picture; it is the confirmation's wait, not the
                       // highlight's.
                       QTimer::singleShot(0, &loop, &QEventLoop::quit);
                     });
    TurnWatch watch(loop);
    preload.highlight(path, QSize(1024, 1024));
    watch.turn();
    loop.exec();
    longest = std::max(longest, watch.longest);
    benchmark::DoNotOptimize(preload.take(path));
  }
  state.counters["longest_block_ms"] = longest;
}

// The floor: the same loop while a plain thread of our own decodes the same
// bitmap with Qt's reader, so scheduling on a busy machine counts on both sides.
void BM_EventLoopBesideABusyThread(benchmark::State& state) {
  const QString path = bitmapFile();
  double longest = 0;
  for (auto _ : state) {
    QEventLoop loop;
    std::thread decoder([&] {
      benchmark::DoNotOptimize(QImageReader(path).read());
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    TurnWatch watch(loop);
    loop.exec();
    decoder.join();
    longest = std::max(longest, watch.longest);
  }
  state.counters["floor_block_ms"] = longest;
}

BENCHMARK(BM_HighlightBlocksTheWindow)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EventLoopBesideABusyThread)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints each load beside Qt's reader alone, medians of the repetitions.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        times_[run.run_name.str()] = run.GetAdjustedRealTime();
      if (run.counters.count("longest_block_ms")) longestBlock_ = run.counters.at("longest_block_ms");
      if (run.counters.count("floor_block_ms")) floorBlock_ = run.counters.at("floor_block_ms");
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const auto& [arg, name] : {std::pair{"0", "PNG"}, std::pair{"1", "JPEG"}}) {
      const double qt = times_["BM_QtReaderAlone/" + std::string(arg) + "/repeats:5"];
      const double load = times_["BM_LoadPictureFile/" + std::string(arg) + "/repeats:5"];
      if (qt > 0 && load > 0)
        std::printf("%s %dx%d: load %.1f ms, Qt's reader alone %.1f ms, ratio %.2f (median of 5)\n", name,
                    Width, Height, load, qt, load / qt);
    }
    if (longestBlock_ >= 0)
      std::printf(
          "highlighting a %dx%d bitmap: longest event-loop block %.1f ms; beside a plain busy thread %.1f "
          "ms\n",
          Width, Height, longestBlock_, floorBlock_);
  }

 private:
  std::map<std::string, double> times_;
  double longestBlock_ = -1;
  double floorBlock_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
