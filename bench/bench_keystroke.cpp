// One keystroke's path through the window: the key reaches the editor, its
// change event stores the block's text and repaints the preview at once.
// Baseline: DrawEnvelope alone on a surface of the preview's size, with the
// same document. The window should add little to the drawing itself.

#include "Envelope.h"
#include "Skin.h"
#include "Unit2.h"

#include <QApplication>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

using namespace tovrell;

namespace {

// CPU time of this thread, as the benchmark's CPU column counts it; wall time
// swings with whatever else the machine runs.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double baselineSeconds = 0;  // CPU per DrawEnvelope, from the baseline run

// Owned by main, which builds it after the application object and destroys it
// before: a window that outlives QApplication crashes the program at exit.
TForm1* filledWindow = nullptr;

std::unique_ptr<TForm1> MakeFilledWindow() {
  auto window = std::make_unique<TForm1>();
  window->show();
  QApplication::processEvents();
  for (int k = 1; k <= 9; ++k)
    window->FindEditor(k)->setText(
        QStringLiteral("Block %1: The quick brown fox jumps over the lazy dog").arg(k));
  window->bsSkinMemo1->setPlainText(QStringLiteral("Line one of the memo\nLine two of the memo\nLine three"));
  TPicture& picture = window->Document.Picture;
  picture.Width = 6000;
  picture.Height = 4000;
  picture.Pixels.resize(picture.byteCount());
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
    picture.Pixels[i] = static_cast<std::uint8_t>(i * 7 / 5);
  window->Document.PictureLoaded = true;
  return window;
}

TForm1& FilledWindow() { return *filledWindow; }

void BM_DrawEnvelopeAlone(benchmark::State& state) {
  TForm1& form = FilledWindow();
  QImage surface(PreviewSurfaceSize, QImage::Format_ARGB32_Premultiplied);
  const QStringList memo = form.MemoLines();
  TFont font;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    QPainter painter(&surface);
    DrawEnvelope(painter, PreviewSurfaceSize.width(), memo, form.Document, font);
  }
  baselineSeconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
}

void BM_Keystroke(benchmark::State& state) {
  TForm1& form = FilledWindow();
  TSkinEdit* editor = form.FindEditor(5);
  editor->setFocus();
  editor->end(false);
  bool typeNext = true;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    // Type a letter, then take it back, so the text keeps its length.
    QKeyEvent key(QEvent::KeyPress, typeNext ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                  typeNext ? QStringLiteral("x") : QString());
    QApplication::sendEvent(editor, &key);
    typeNext = !typeNext;
  }
  const double seconds = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  if (baselineSeconds > 0) state.counters["cpu_x_DrawEnvelope"] = seconds / baselineSeconds;
}

}  // namespace

// Repeated, and reported as the median (with mean and spread) of the
// repetitions, the ratio counter included.
BENCHMARK(BM_DrawEnvelopeAlone)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ApplySkin(app);
  const std::unique_ptr<TForm1> window = MakeFilledWindow();
  filledWindow = window.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
