// The PDFs the tool writes are sharp: the outline drawn as lines where the
// pixel drawing puts it, the texts as text in embedded fonts, the picture
// stored once and without loss.

#include "CliRun.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "PdfTools.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovrell;
using test_support::ExpectFontsEmbeddedWithUnicode;
using test_support::ExpectOnlyThePicture;
using test_support::NoisePicture;
using test_support::PdfInfo;
using test_support::PdfPages;
using test_support::PdfPageText;

namespace {

constexpr QRgb Black = 0xFF000000;

class SharpPdf : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // A known text, red and large, in block 1; a field and fixed texts
  // elsewhere; the picture given.
  QString writeDocument(const QString& name, const TPicture& picture) {
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], "TOVRELL");
    SetAlign(doc.Blocks[1], AlignLeft);
    doc.Blocks[1].Top = 200;
    doc.Blocks[1].Font.Name.assign("Liberation Sans");
    doc.Blocks[1].Font.Height = -40;
    doc.Blocks[1].Font.Size = 30;
    doc.Blocks[1].Font.Bold = 1;
    doc.Blocks[1].Font.Color = 0x000000FF;
    SetText(doc.Blocks[2], "Dear {Name}");
    SetText(doc.Blocks[10], "First line\r\nSecond line");
    doc.Picture = picture;
    const QString file = path(name);
    WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
    return file;
  }

  QString writeData() {
    QFile f(path("data.csv"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Name\nAnn\nBoris\nWu\n");
    return f.fileName();
  }
};

QImage PictureImage(const TPicture& picture) {
  return picture.empty() ? QImage() : PictureAsImage(picture).convertToFormat(QImage::Format_RGB32);
}

TEST_F(SharpPdf, EveryPdfHoldsOnlyThePictureWithoutLossAndItsTextsAsText) {
  const TPicture noise = NoisePicture(131, 77);
  const QString letter = writeDocument("letter.tvl", noise);
  const QString plain = writeDocument("plain.tvl", {});
  const QString data = writeData();
  const struct {
    const char* what;
    QStringList args;
    int pages;
    QImage picture;
    QString title;
  } cases[] = {
      {"render --vector", {"render", letter, path("out.pdf"), "--vector"}, 1, PictureImage(noise), "letter"},
      {"render --vector at actual size on Legal",
       {"render", letter, path("out.pdf"), "--vector", "--page", "Legal", "--scale", "actual"},
       1,
       PictureImage(noise),
       "letter"},
      {"merge", {"merge", letter, data, path("out.pdf")}, 3, PictureImage(noise), "letter"},
      {"render --vector without a picture", {"render", plain, path("out.pdf"), "--vector"}, 1, {}, "plain"},
      {"merge without a picture", {"merge", plain, data, path("out.pdf")}, 3, {}, "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(path("out.pdf"));
    const CliRun run = RunCli(c.args);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(PdfPages(path("out.pdf")), c.pages);
    ExpectOnlyThePicture(path("out.pdf"), c.picture, path("image"));
    for (int page = 1; page <= c.pages; ++page)
      for (const char* text : {"TOVRELL", "First line", "Second line", "Dear"})
        EXPECT_TRUE(PdfPageText(path("out.pdf"), page).contains(QLatin1String(text))) << text;
    ExpectFontsEmbeddedWithUnicode(path("out.pdf"));
    EXPECT_EQ(PdfInfo(path("out.pdf"), "Title"), c.title);
    EXPECT_EQ(PdfInfo(path("out.pdf"), "Creator"), QStringLiteral("Tovrell"));
  }
  // The standard input has no name: the program's stands for it.
  QProcess render;
  render.setStandardInputFile(letter);
  render.start(QStringLiteral(TOVRELL_CLI), {"render", "-", path("stdin.pdf"), "--vector"});
  ASSERT_TRUE(render.waitForFinished(60000));
  EXPECT_EQ(PdfInfo(path("stdin.pdf"), "Title"), QStringLiteral("Tovrell"));
}

bool IsDark(QRgb pixel) { return qGray(pixel) < 128; }
bool IsRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110; }

QRect BoundingBoxOf(const QImage& image, bool (*test)(QRgb)) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (test(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// How many pixels that pass `inA` have none passing `inB` within a pixel.
int WithoutNeighbour(const QImage& a, bool (*inA)(QRgb), const QImage& b, bool (*inB)(QRgb)) {
  int lonely = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (!inA(a.pixel(x, y))) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = b.valid(x + dx, y + dy) && inB(b.pixel(x + dx, y + dy));
      lonely += !near;
    }
  return lonely;
}

bool IsOutline(QRgb pixel) { return pixel == Black; }

// At actual size the envelope is 96 surface pixels to the inch on paper, so
// the PDF seen at 96 pixels to the inch shows the surface pixel for pixel:
// every cut line and dot within a pixel of where the pixel drawing puts it,
// and the texts where render puts them.
TEST_F(SharpPdf, SeenAt96PixelsToTheInchTheOutlineAndTextsAreWhereRenderPutsThem) {
  const QString letter = writeDocument("letter.tvl", {});
  ASSERT_EQ(RunCli({"render", letter, path("pixels.png"), "--surface", "print"}).exitCode, 0);
  const QImage pixels = QImage(path("pixels.png")).convertToFormat(QImage::Format_RGB32);
  // Centred on A4, the envelope's corner lies between pixels at 96 to the
  // inch; this offset puts it on one, at (98, 10).
  const CliRun run = RunCli(
      {"render", letter, path("sharp.pdf"), "--vector", "--scale", "actual", "--offset", "0.05,-0.19"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QProcess raster;
  raster.start("pdftoppm",
               {"-r", "96", "-aaVector", "no", "-png", "-singlefile", path("sharp.pdf"), path("sharp")});
  ASSERT_TRUE(raster.waitForFinished(60000));
  const QImage page = QImage(path("sharp.png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  const QImage surface = page.copy(QRect(QPoint(98, 10), PrintSurfaceSize));

  // The outline alone: the texts' pixels are left out of both.
  QImage outlineOnly = surface;
  const QRect texts =
      BoundingBoxOf(pixels, [](QRgb p) { return p != Black && p != 0xFFFFFFFF; }).adjusted(-2, -2, 2, 2);
  for (int y = texts.top(); y <= texts.bottom(); ++y)
    for (int x = texts.left(); x <= texts.right(); ++x) outlineOnly.setPixel(x, y, 0xFFFFFFFF);
  QImage pixelOutline = pixels;
  for (int y = texts.top(); y <= texts.bottom(); ++y)
    for (int x = texts.left(); x <= texts.right(); ++x) pixelOutline.setPixel(x, y, 0xFFFFFFFF);
  EXPECT_EQ(WithoutNeighbour(pixelOutline, IsOutline, outlineOnly, IsDark), 0);
  EXPECT_EQ(WithoutNeighbour(outlineOnly, IsDark, pixelOutline, IsOutline), 0);
  // The face's solid lines exactly.
  for (int x = 56; x <= 540; ++x) {
    EXPECT_TRUE(IsDark(surface.pixel(x, 100))) << x;
    EXPECT_TRUE(IsDark(surface.pixel(x, 615))) << x;
  }

  const QRect red = BoundingBoxOf(pixels, IsRed);
  const QRect sharpRed = BoundingBoxOf(surface, IsRed);
  ASSERT_FALSE(red.isEmpty());
  EXPECT_NEAR(sharpRed.left(), red.left(), 1);
  EXPECT_NEAR(sharpRed.top(), red.top(), 1);
  EXPECT_NEAR(sharpRed.right(), red.right(), 1);
  EXPECT_NEAR(sharpRed.bottom(), red.bottom(), 1);
}

}  // namespace
