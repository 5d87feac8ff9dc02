// DrawEnvelope on the preview surface with every block filled, a ten-line
// memo and a 6000 x 4000 picture, beside the least work that produces the
// same picture on the surface: a white fill, one stretched copy and the same
// texts drawn from layouts made beforehand. Each is repeated and the summary
// compares medians.

#include "Cp1251Text.h"
#include "Envelope.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPen>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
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

// The texts as the window hands them over on every paint: converted from the
// document's bytes each time, block 10 given as lines.
TEnvelopeTexts TextsOf(const TDocument& doc, const QStringList& memo) {
  TEnvelopeTexts texts = EnvelopeTextsOf(doc.Blocks);
  texts.memo = memo;
  return texts;
}

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_DrawEnvelope(benchmark::State& state) {
  Fixture& f = TheFixture();
  TFont surfaceFont;
  for (auto _ : state) {
    QPainter painter(&f.surface);
    DrawEnvelope(painter, PreviewSurfaceSize.width(), TextsOf(f.doc, f.memo), f.doc, surfaceFont);
  }
}

// The texts as the envelope draws them, laid out once with their blocks'
// fonts: all that is left of drawing them is drawing their glyphs.
struct TLaidOutText {
  QPointF at;
  QPen pen;
  QList<QGlyphRun> glyphs;
};

std::vector<TLaidOutText> LayOutTexts(const Fixture& f, QPaintDevice* device) {
  std::vector<TLaidOutText> texts;
  TFont font;
  const auto add = [&](const QString& text, std::int32_t align, int top) {
    const QFont qfont = font.toQFont();
    QTextLayout layout(text, qfont, device);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    const int width = QFontMetrics(qfont, device).horizontalAdvance(text);
    texts.push_back({QPointF(BlockTextX(align, PreviewSurfaceSize.width(), width), top), QPen(font.color()),
                     layout.glyphRuns()});
  };
  for (int k = 1; k <= BlockCount; ++k) {
    const TTextBlock& block = f.doc.Blocks[k];
    RecordToFont(block.Font, font);
    if (k < BlockCount) {
      add(FromCp1251(block.Text), block.Align, block.Top);
      continue;
    }
    const int lineHeight = QFontMetrics(font.toQFont(), device).height();
    for (qsizetype i = 0; i < f.memo.size(); ++i)
      add(f.memo[i], block.Align, block.Top + MemoTopOffset + static_cast<int>(i) * lineHeight);
  }
  return texts;
}

void BM_Baseline_FillStretchAndTexts(benchmark::State& state) {
  Fixture& f = TheFixture();
  const QImage picture = PictureAsImage(f.doc.Picture);
  const std::vector<TLaidOutText> texts = LayOutTexts(f, &f.surface);
  for (auto _ : state) {
    QPainter painter(&f.surface);
    painter.fillRect(f.surface.rect(), Qt::white);
    painter.drawImage(PictureArea, picture);
    for (const TLaidOutText& text : texts) {
      painter.setPen(text.pen);
      for (const QGlyphRun& run : text.glyphs) painter.drawGlyphRun(text.at, run);
    }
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
    DrawEnvelope(painter, PreviewSurfaceSize.width(), TextsOf(doc, memos[round]), doc, surfaceFont);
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
    DrawEnvelope(painter, PreviewSurfaceSize.width(), TextsOf(doc, memo), doc, surfaceFont);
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
// The figures that are compared: repeated, and summed up by their median
// and their spread.
benchmark::internal::Benchmark* Repeated(benchmark::internal::Benchmark* b) {
  return b->Unit(benchmark::kMicrosecond)
      ->MeasureProcessCPUTime()
      ->Repetitions(9)
      ->ComputeStatistics("min",
                          [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
      ->ComputeStatistics("max",
                          [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); })
      ->ReportAggregatesOnly(true);
}
BENCHMARK(BM_Baseline_FillStretchAndTexts)->Apply([](auto* b) { Repeated(b); });
BENCHMARK(BM_DrawEnvelope)->Apply([](auto* b) { Repeated(b); });
BENCHMARK(BM_DrawEnvelope_AllTextsNew)->Apply([](auto* b) { Repeated(b); });

// Remembers each benchmark's median, least and greatest time per iteration
// to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Times {
    double real = 0, cpu = 0, minCpu = 0, maxCpu = 0;
  };
  std::map<std::string, Times> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      Times& t = times[run.run_name.function_name];
      if (run.aggregate_name == "median") {
        t.real = run.GetAdjustedRealTime();
        t.cpu = run.GetAdjustedCPUTime();
      } else if (run.aggregate_name == "min") {
        t.minCpu = run.GetAdjustedCPUTime();
      } else if (run.aggregate_name == "max") {
        t.maxCpu = run.GetAdjustedCPUTime();
      }
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto base = reporter.times.find("BM_Baseline_FillStretchAndTexts");
  for (const char* name : {"BM_DrawEnvelope", "BM_DrawEnvelope_AllTextsNew"}) {
    const auto draw = reporter.times.find(name);
    if (draw == reporter.times.end() || base == reporter.times.end() || base->second.real <= 0) continue;
    const RatioReporter::Times &d = draw->second, &b = base->second;
    std::printf(
        "%s %.0f us CPU (%.0f-%.0f) / fill + blit + cached texts %.0f us CPU (%.0f-%.0f) = %.2f CPU, "
        "%.2f real time (target <= 1.5)\n",
        name, d.cpu, d.minCpu, d.maxCpu, b.cpu, b.minCpu, b.maxCpu, d.cpu / b.cpu, d.real / b.real);
  }
  benchmark::Shutdown();
  return 0;
}
