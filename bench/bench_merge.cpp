// Mail merge to PDF, rows per second: the data read, the fields filled, each
// envelope drawn sharp as a page of the page job and the finished PDF
// written to its file, beside the floor: the simplest program drawing the
// same pages straight into a QPdfWriter with plain Qt calls (the outline's
// sixteen lines, the picture, the already merged texts) and no copy. With
// the 6000 x 4000 picture on every envelope, the picture is compressed once
// (without loss, as the floor stores it too), so the rate stays near the
// text-only one. The same merge from the same rows read from files, as CSV
// and as an .xlsx workbook, shows what reading a workbook costs a merge.
// Peak memory against the number of rows is a whole-process figure:
// bench/process.py.

#include "CsvReader.h"
#include "DataSource.h"
#include "Envelope.h"
#include "PageJob.h"
#include "LiveFont.h"
#include "MailMerge.h"
#include "Printing.h"
#ifdef TOVRELL_WITH_SPREADSHEETS
#include "SheetData.h"
#endif

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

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

// What the merge command does per row, to a PDF file.
void Merge(benchmark::State& state, bool picture) {
  TDocument page = Template(picture);
  const TBlocks blocks = page.Blocks;
  const QImage image = PictureAsImage(page.Picture);
  const QTemporaryDir folder;
  const std::string out = folder.filePath(QStringLiteral("merged.pdf")).toStdString();
  for (auto _ : state) {
    TPageJob job(std::make_unique<TFileDestination>(out, out), {A4(), Resolution, {}, {}});
    TCsvReader csv(CsvSourceOf(Data()), {});
    std::vector<std::string> fields;
    csv.next(fields);
    const TMailMerge merge(blocks, fields);
    for (std::size_t row = 1; csv.next(fields); ++row) {
      const TMailMerge::TResult merged = merge.fill(row, fields);
      page.Blocks = merged.blocks;
      job.addEnvelope(page, EnvelopeTextsOfUtf8(merged.texts), image, TPrintQuality::Sharp);
    }
    job.finish();
  }
  Report(state);
}

#ifdef TOVRELL_WITH_SPREADSHEETS
// The same, with the rows read from a file through OpenRows as the merge
// command reads them.
void MergeFile(benchmark::State& state, const std::filesystem::path& data) {
  TDocument page = Template(false);
  const TBlocks blocks = page.Blocks;
  const QTemporaryDir folder;
  const std::string out = folder.filePath(QStringLiteral("merged.pdf")).toStdString();
  for (auto _ : state) {
    TPageJob job(std::make_unique<TFileDestination>(out, out), {A4(), Resolution, {}, {}});
    const std::unique_ptr<TRowReader> reader = OpenRows(DataFileAt(data)());
    std::vector<std::string> fields;
    reader->next(fields);
    const TMailMerge merge(blocks, fields);
    for (std::size_t row = 1; reader->next(fields); ++row) {
      const TMailMerge::TResult merged = merge.fill(row, fields);
      page.Blocks = merged.blocks;
      job.addEnvelope(page, EnvelopeTextsOfUtf8(merged.texts), QImage(), TPrintQuality::Sharp);
    }
    job.finish();
  }
  Report(state);
}

const QTemporaryDir& DataFolder() {
  static const QTemporaryDir folder;
  return folder;
}

std::filesystem::path DataFile(const char* name) {
  return DataFolder().filePath(QString::fromLatin1(name)).toStdString();
}

void BM_MergeCsvFileTextOnly(benchmark::State& state) {
  std::ofstream(DataFile("rows.csv"), std::ios::binary) << Data();
  MergeFile(state, DataFile("rows.csv"));
}
void BM_MergeXlsxFileTextOnly(benchmark::State& state) {
  bench::WriteXlsx(DataFile("rows.xlsx"), Rows);
  MergeFile(state, DataFile("rows.xlsx"));
}
#endif

// One merged text as the floor draws it: already Unicode, with its font and
// its line's top; centred on the page as it is drawn, as any program must.
struct FloorText {
  QFont font;
  QColor colour;
  qreal top;
  QString text;
};

// The outline as plain lines: the face solid, the flaps dotted.
void FloorOutline(QPainter& painter) {
  const QPointF path[] = {{96, 0},     {56, 100},  {0, 120},   {0, 595},  {56, 615},  {56, 1099},
                          {540, 1099}, {540, 615}, {56, 615},  {56, 100}, {540, 100}, {540, 615},
                          {596, 595},  {596, 120}, {540, 100}, {500, 0},  {96, 0}};
  QPen dotted(Qt::black, 1.0, Qt::CustomDashLine, Qt::FlatCap);
  dotted.setDashPattern({3, 3});
  const QPen solid(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap);
  for (std::size_t i = 0; i + 1 < std::size(path); ++i) {
    painter.setPen(i >= 7 && i < 11 ? solid : dotted);
    painter.drawLine(path[i], path[i + 1]);
  }
}

// The floor: the same envelopes, merged beforehand into plain texts, drawn
// one per page straight into a QPdfWriter on a file.
void Floor(benchmark::State& state, bool picture) {
  TDocument page = Template(picture);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(16);
  const QFontMetrics metrics(font);
  std::vector<std::vector<FloorText>> merged;
  {
    TCsvReader csv(CsvSourceOf(Data()), {});
    std::vector<std::string> fields;
    csv.next(fields);
    const TMailMerge merge(page.Blocks, fields);
    for (std::size_t row = 1; csv.next(fields); ++row) {
      const TMailMerge::TResult filled = merge.fill(row, fields);
      const TBlocks& blocks = filled.blocks;
      std::vector<FloorText> texts;
      for (int k = 1; k <= 10; ++k) {
        const QStringList lines =
            QString::fromStdString(filled.texts[static_cast<std::size_t>(k - 1)]).split(QStringLiteral("\r\n"));
        for (qsizetype i = 0; i < lines.size(); ++i)
          if (!lines[i].isEmpty())
            texts.push_back(
                {font, Qt::black, static_cast<qreal>(blocks[k].Top + i * metrics.height()), lines[i]});
      }
      merged.push_back(std::move(texts));
    }
  }
  const QImage image = PictureAsImage(page.Picture);
  const QTemporaryDir folder;
  for (auto _ : state) {
    QFile file(folder.filePath(QStringLiteral("floor.pdf")));
    file.open(QIODevice::WriteOnly);
    QPdfWriter writer(&file);
    writer.setResolution(Resolution);
    writer.setPageLayout(A4());
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    const QSize fitted = FitToPage(PrintSurfaceSize, QSize(writer.width(), writer.height()), 100);
    const QFontMetrics shown(font, &writer);
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (i > 0) writer.newPage();
      painter.save();
      painter.scale(static_cast<qreal>(fitted.width()) / PrintSurfaceSize.width(),
                    static_cast<qreal>(fitted.height()) / PrintSurfaceSize.height());
      painter.fillRect(QRect(QPoint(0, 0), PrintSurfaceSize), Qt::white);
      FloorOutline(painter);
      if (picture) painter.drawImage(PictureArea, image);
      for (const FloorText& text : merged[i]) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        painter.drawText(QPointF((598 - shown.horizontalAdvance(text.text)) / 2, text.top + shown.ascent()),
                         text.text);
      }
      painter.restore();
    }
    painter.end();
    file.close();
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
#ifdef TOVRELL_WITH_SPREADSHEETS
BENCHMARK(BM_MergeCsvFileTextOnly)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MergeXlsxFileTextOnly)->Unit(benchmark::kSecond)->Iterations(1);
#endif

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // The fonts found and their glyphs loaded for PDF output before any
  // timing, so the first benchmark does not pay seconds for what the others
  // then find ready.
  {
    TDocument warm = Template(false);
    const QTemporaryDir folder;
    const std::string out = folder.filePath(QStringLiteral("warm.pdf")).toStdString();
    TPageJob job(std::make_unique<TFileDestination>(out, out), {A4(), Resolution, {}, {}});
    warm.Blocks[1].Text.assign("Person number 0123456789");
    warm.Blocks[2].Text.assign("Long Street Town Note for row second line Dear,");
    job.addEnvelope(warm, EnvelopeTextsOf(warm.Blocks), QImage(), TPrintQuality::Sharp);
    job.finish();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
