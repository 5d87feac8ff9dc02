// Mail merge to PDF, rows per second: the data read, the fields filled and
// each envelope drawn as a vector page, beside the floor of drawing the same
// already merged envelopes into the PDF painter (no data, no substitution).
// With the 6000 x 4000 picture on every envelope, the picture is encoded
// once, so the rate stays near the text-only one.

#include "CsvReader.h"
#include "Envelope.h"
#include "EnvelopePdf.h"
#include "LiveFont.h"
#include "MailMerge.h"
#include "Printing.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

using namespace tovrell;

namespace {

constexpr int Rows = 10000;
constexpr int Resolution = 1200;

const QPageLayout& A4() {
  static const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
  return layout;
}

TDocument Template(bool picture) {
  TDocument doc;
  TFontRecord font = DefaultFontRecord();
  font.Name.assign("Liberation Sans");
  font.Height = -16;
  font.Size = 12;
  InitialiseDocument(doc, font);
  doc.Blocks[1].Text.assign("{Name}");
  doc.Blocks[2].Text.assign("{Street}");
  doc.Blocks[3].Text.assign("{Postcode} {City}");
  doc.Blocks[5].Text.assign("Return address, fixed");
  doc.Blocks[10].Text.assign("Dear {Name},\r\n{Note}");
  if (picture) {
    doc.Picture.Width = 6000;
    doc.Picture.Height = 4000;
    doc.Picture.Pixels.resize(doc.Picture.byteCount());
    for (std::size_t i = 0; i < doc.Picture.Pixels.size(); ++i)
      doc.Picture.Pixels[i] = static_cast<std::uint8_t>((i / 3 % 6000) / 24 + i % 3 * 40);
  }
  doc.PictureLoaded = true;
  return doc;
}

const std::string& Data() {
  static const std::string csv = [] {
    std::string data = "Name;Street;Postcode;City;Note\r\n";
    for (int i = 1; i <= Rows; ++i)
      data += "Person number " + std::to_string(i) + ";Long Street " + std::to_string(i % 300) + ";" +
              std::to_string(10000 + i) + ";Town " + std::to_string(i % 50) + ";\"Note for row " +
              std::to_string(i) + "\r\nsecond line\"\r\n";
    return data;
  }();
  return csv;
}

void Report(benchmark::State& state) {
  state.counters["rows/s"] = benchmark::Counter(
      static_cast<double>(Rows) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// What the merge command does per row, into a PDF in memory.
void Merge(benchmark::State& state, bool picture) {
  TDocument page = Template(picture);
  const TBlocks blocks = page.Blocks;
  const QImage image = PictureAsImage(page.Picture);
  for (auto _ : state) {
    // To a file, as the merge command writes.
    QTemporaryFile file;
    file.open();
    TEnvelopePdf pdf(file, A4(), Resolution);
    TCsvReader csv(CsvSourceOf(Data()), {});
    std::vector<std::string> fields;
    csv.next(fields);
    const TMailMerge merge(blocks, fields);
    for (std::size_t row = 1; csv.next(fields); ++row) {
      page.Blocks = merge.fill(row, fields).blocks;
      pdf.addPage(page, image);
    }
    pdf.finish();
    file.flush();
    benchmark::DoNotOptimize(file.size());
  }
  Report(state);
}

// The floor: the same envelopes, merged beforehand, drawn one per page
// straight into the PDF painter.
void Floor(benchmark::State& state, bool picture) {
  TDocument page = Template(picture);
  std::vector<TBlocks> merged;
  {
    TCsvReader csv(CsvSourceOf(Data()), {});
    std::vector<std::string> fields;
    csv.next(fields);
    const TMailMerge merge(page.Blocks, fields);
    for (std::size_t row = 1; csv.next(fields); ++row) merged.push_back(merge.fill(row, fields).blocks);
  }
  const QImage image = PictureAsImage(page.Picture);
  for (auto _ : state) {
    QTemporaryFile file;
    file.open();
    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    writer.setPageLayout(A4());
    QPainter painter(&writer);
    const QSize fitted = FitToPage(PrintSurfaceSize, QSize(writer.width(), writer.height()), 100);
    TFont font;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (i > 0) writer.newPage();
      page.Blocks = merged[i];
      painter.save();
      painter.scale(static_cast<qreal>(fitted.width()) / PrintSurfaceSize.width(),
                    static_cast<qreal>(fitted.height()) / PrintSurfaceSize.height());
      DrawEnvelope(painter, PrintSurfaceSize.width(), MemoLinesFromText(page.Blocks[10].Text), page, font,
                   image);
      painter.restore();
    }
    painter.end();
    file.flush();
    benchmark::DoNotOptimize(file.size());
  }
  Report(state);
}

void BM_MergeTextOnly(benchmark::State& state) { Merge(state, false); }
void BM_FloorTextOnly(benchmark::State& state) { Floor(state, false); }
void BM_MergeWithPicture(benchmark::State& state) { Merge(state, true); }
void BM_FloorWithPicture(benchmark::State& state) { Floor(state, true); }
BENCHMARK(BM_MergeTextOnly)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FloorTextOnly)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MergeWithPicture)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_FloorWithPicture)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The fonts found and their glyphs loaded for PDF output before any
  // timing, so the first benchmark does not pay seconds for what the others
  // then find ready.
  {
    TDocument warm = Template(false);
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    TEnvelopePdf pdf(buffer, A4(), Resolution);
    warm.Blocks[1].Text.assign("Person number 0123456789");
    warm.Blocks[2].Text.assign("Long Street Town Note for row second line Dear,");
    pdf.addPage(warm, QImage());
    pdf.finish();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
