// The whole print path into a PDF (drawing the print image, fitting it to an
// A4 page, writing the page) beside drawing the print image alone, and the
// baseline: the same finished image put on the same page with one stretched
// draw, the least any print of it costs.

#include "Envelope.h"
#include "Printing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tovrell;

namespace {

// Every block filled, a three-line memo and a picture over the face.
TDocument BusyDocument() {
  TDocument doc;
  TFontRecord font = DefaultFontRecord();
  font.Name.assign("Liberation Sans");
  font.Height = -16;
  font.Size = 12;
  InitialiseDocument(doc, font);
  for (int k = 1; k <= 9; ++k) doc.Blocks[k].Text.assign("Block text for the envelope " + std::to_string(k));
  doc.Blocks[10].Text.assign("First line of the memo\r\nSecond line\r\nThird line");
  doc.Picture.Width = 640;
  doc.Picture.Height = 480;
  doc.Picture.Pixels.resize(doc.Picture.byteCount());
  for (std::size_t i = 0; i < doc.Picture.Pixels.size(); ++i)
    doc.Picture.Pixels[i] = static_cast<std::uint8_t>((i * 7) ^ (i / 1920));
  doc.PictureLoaded = true;
  return doc;
}

struct PdfPage {
  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
  PdfPage() {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  }
};

void BM_DrawPrintImage(benchmark::State& state) {
  const TDocument doc = BusyDocument();
  const TEnvelopeTexts texts = EnvelopeTextsOf(doc.Blocks);
  for (auto _ : state) benchmark::DoNotOptimize(RenderEnvelope(doc, PrintSurfaceSize, texts));
}
BENCHMARK(BM_DrawPrintImage)->Unit(benchmark::kMillisecond);

void BM_PrintPathToPdf(benchmark::State& state) {
  const TDocument doc = BusyDocument();
  const TEnvelopeTexts texts = EnvelopeTextsOf(doc.Blocks);
  PdfPage page;
  for (auto _ : state) PrintBitmap(page.printer, RenderEnvelope(doc, PrintSurfaceSize, texts), 100);
}
BENCHMARK(BM_PrintPathToPdf)->Unit(benchmark::kMillisecond);

void BM_BaselineImageToPdf(benchmark::State& state) {
  const TDocument doc = BusyDocument();
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  PdfPage page;
  for (auto _ : state) {
    QPainter painter(&page.printer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(QRect(0, 0, 7622, 14033), image);
  }
}
BENCHMARK(BM_BaselineImageToPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
