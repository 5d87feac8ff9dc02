// One keystroke's path through the window: the key reaches the editor, its
// change event stores the block's text and repaints the preview at once.
// Floor: the simplest program drawing the same preview with plain QPainter
// calls on an image of the preview's size: white, the outline's sixteen
// lines, the picture stretched over the face, and the same texts in their
// fonts, each placed by its width. Target: at most 1.5 times the floor.

#include "Envelope.h"
#include "Skin.h"
#include "Unit2.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <iterator>
#include <vector>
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

double baselineSeconds = 0;  // CPU per preview drawn by the floor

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

void BM_FloorPlainCalls(benchmark::State& state) {
  TForm1& form = FilledWindow();
  QImage surface(PreviewSurfaceSize, QImage::Format_ARGB32_Premultiplied);
  const QImage picture(form.Document.Picture.Pixels.data(), form.Document.Picture.Width,
                       form.Document.Picture.Height, qsizetype{form.Document.Picture.Width} * 3,
                       QImage::Format_BGR888);
  // The same texts in fonts made once, as any program keeps its fonts.
  struct Line {
    QFont font;
    int align;
    int top;
    QString text;
  };
  std::vector<Line> lines;
  for (int k = 1; k <= 10; ++k) {
    const TTextBlock& block = form.Document.Blocks[k];
    QFont font(
        QString::fromLatin1(block.Font.Name.view().data(), static_cast<qsizetype>(block.Font.Name.Length)));
    font.setPixelSize(std::abs(block.Font.Height));
    const QStringList texts = k < 10 ? QStringList{form.FindEditor(k)->text()}
                                     : form.bsSkinMemo1->toPlainText().split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < texts.size(); ++i)
      lines.push_back(
          {font, block.Align, block.Top + (k == 10 ? 10 + static_cast<int>(i) * 16 : 0), texts[i]});
  }
  const QPoint path[] = {{96, 0},     {56, 100},  {0, 120},   {0, 595},  {56, 615},  {56, 1099},
                         {540, 1099}, {540, 615}, {56, 615},  {56, 100}, {540, 100}, {540, 615},
                         {596, 595},  {596, 120}, {540, 100}, {500, 0},  {96, 0}};
  QPen dotted(Qt::black, 0, Qt::CustomDashLine);
  dotted.setDashPattern({3, 3});
  const QPen solid(Qt::black, 0);
  const double start = ThreadSeconds();
  for (auto _ : state) {
    QPainter painter(&surface);
    painter.fillRect(surface.rect(), Qt::white);
    for (std::size_t i = 0; i + 1 < std::size(path); ++i) {
      painter.setPen(i >= 7 && i < 11 ? solid : dotted);
      painter.drawLine(path[i], path[i + 1]);
    }
    painter.drawImage(PictureArea, picture);
    painter.setPen(Qt::black);
    for (const Line& line : lines) {
      painter.setFont(line.font);
      const QFontMetrics metrics = painter.fontMetrics();
      const int width = metrics.horizontalAdvance(line.text);
      const int x = line.align == 1 ? 57 : line.align == 3 ? 597 - width - 58 : (597 - width) / 2;
      painter.drawText(x, line.top + metrics.ascent(), line.text);
    }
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
  if (baselineSeconds > 0) state.counters["cpu_x_floor"] = seconds / baselineSeconds;
}

}  // namespace

// Repeated, and reported as the median (with mean and spread) of the
// repetitions, the ratio counter included.
BENCHMARK(BM_FloorPlainCalls)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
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
