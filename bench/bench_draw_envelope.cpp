// DrawEnvelope on the preview surface with every block filled, a ten-line
// memo and a 6000 x 4000 picture, beside the least work that produces the
// same picture on the surface: a white fill and one stretched copy.

#include "Envelope.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

struct Fixture {
  TDocument doc;
  QStringList memo;
  QImage surface{PreviewSurfaceSize, QImage::Format_RGB32};

  Fixture() {
    InitialiseDocument(doc, DefaultFontRecord());
    const char* faces[] = {"Times New Roman", "Arial", "Courier New", "MS Sans Serif", "DejaVu Serif"};
    for (int k = 1; k <= BlockCount; ++k) {
      TTextBlock& block = doc.Blocks[k];
      block.Align = 1 + k % 3;
      block.Top = 100 + 40 * k;
      block.Font.Name.assign(faces[k % 5]);
      // Sizes an envelope uses (8 to 14 points), so every line fits the face.
      block.Font.Size = 8 + 2 * (k % 4);
      block.Font.Bold = k % 2;
      block.Font.Italic = k % 3 == 0;
      block.Font.Color = 0x00102030 * k;
      SetText(block, "Block " + std::to_string(k) + ": The quick brown fox jumps over the lazy dog");
    }
    for (int i = 0; i < 10; ++i) memo << QStringLiteral("Memo line %1 with some words in it").arg(i + 1);
    doc.Picture.Width = 6000;
    doc.Picture.Height = 4000;
    doc.Picture.Pixels.resize(doc.Picture.byteCount());
    for (std::size_t i = 0; i < doc.Picture.Pixels.size(); ++i)
      doc.Picture.Pixels[i] = static_cast<std::uint8_t>(i * 7 / 3);
    doc.PictureLoaded = true;
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_DrawEnvelope(benchmark::State& state) {
  Fixture& f = TheFixture();
  TFont surfaceFont;
  for (auto _ : state) {
    QPainter painter(&f.surface);
    DrawEnvelope(painter, PreviewSurfaceSize.width(), f.memo, f.doc, surfaceFont);
  }
}

void BM_Baseline_FillAndStretch(benchmark::State& state) {
  Fixture& f = TheFixture();
  const QImage picture = PictureAsImage(f.doc.Picture);
  for (auto _ : state) {
    QPainter painter(&f.surface);
    painter.fillRect(f.surface.rect(), Qt::white);
    painter.drawImage(PictureArea, picture);
  }
}

// Every text new on every drawing, so none of them was drawn before: the
// cost of a repaint right after the document was opened. The texts are made
// beforehand so the timed loop does nothing but set and draw them.
void BM_DrawEnvelope_AllTextsNew(benchmark::State& state) {
  Fixture& f = TheFixture();
  TDocument doc = f.doc;
  constexpr int Rounds = 1000;
  std::vector<std::array<std::string, BlockCount>> texts(Rounds);
  std::vector<QStringList> memos(Rounds);
  for (int round = 0; round < Rounds; ++round) {
    for (int k = 1; k <= BlockCount; ++k)
      texts[round][k - 1] = "Block " + std::to_string(k) + " round " + std::to_string(round) +
                            ": The quick brown fox jumps over the lazy dog";
    for (const QString& line : f.memo) memos[round] << line + QString::number(round);
  }
  TFont surfaceFont;
  int round = 0;
  for (auto _ : state) {
    for (int k = 1; k <= BlockCount; ++k) SetText(doc.Blocks[k], texts[round][k - 1]);
    QPainter painter(&f.surface);
    DrawEnvelope(painter, PreviewSurfaceSize.width(), memos[round], doc, surfaceFont);
    round = (round + 1) % Rounds;
  }
}

// The same drawing in parts, to see where the time goes.
void BM_DrawEnvelope_Part(benchmark::State& state) {
  Fixture& f = TheFixture();
  TDocument doc = f.doc;
  const bool picture = state.range(0) != 0, texts = state.range(1) != 0;
  doc.PictureLoaded = picture;
  if (!texts)
    for (int k = 1; k <= BlockCount; ++k) SetText(doc.Blocks[k], "");
  const QStringList memo = texts ? f.memo : QStringList{};
  TFont surfaceFont;
  for (auto _ : state) {
    QPainter painter(&f.surface);
    DrawEnvelope(painter, PreviewSurfaceSize.width(), memo, doc, surfaceFont);
  }
}

// Qt stretches large images on worker threads: CPU time counts the whole
// process, or the baseline's stretch would hardly be counted at all.
BENCHMARK(BM_DrawEnvelope_Part)
    ->ArgNames({"picture", "texts"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_Baseline_FillAndStretch)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DrawEnvelope)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_DrawEnvelope_AllTextsNew)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Remembers each benchmark's times per iteration (the median when the run is
// repeated) to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0, cpu = 0;
  };
  std::map<std::string, Times> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration && medians_.count(name)) continue;
      if (run.run_type == Run::RT_Aggregate) medians_.insert(name);
      times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
  }

 private:
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("BM_Baseline_FillAndStretch");
  for (const char* name : {"BM_DrawEnvelope", "BM_DrawEnvelope_AllTextsNew"}) {
    const auto draw = reporter.times.find(name);
    if (draw == reporter.times.end() || base == reporter.times.end() || base->second.real <= 0) continue;
    std::printf("%s / baseline: %.2f real time, %.2f CPU time (target <= 1.5)\n", name,
                draw->second.real / base->second.real, draw->second.cpu / base->second.cpu);
  }
  benchmark::Shutdown();
  return 0;
}
