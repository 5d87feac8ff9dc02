// The fitting of the print image to a page, the stretched copy and the print
// path into a PDF file: everything of printing that needs no spooler.

#include "Envelope.h"
#include "PrintTestSupport.h"

#include "Errors.h"
#include "Printing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace tovrell;

namespace {

TEST(FitToPage, FillsThePageWithoutDistortion) {
  const struct {
    QSize bitmap, page;
    int percent;
    QSize expected;
    const char* why;
  } cases[] = {
      {{598, 1101}, {4960, 7016}, 100, {3811, 7016}, "portrait: the page width only compared"},
      {{598, 1101}, {7016, 4960}, 100, {2694, 4960}, "landscape"},
      {{598, 1101}, {1196, 2202}, 100, {1196, 2202}, "the same ratio: full height"},
      {{598, 1101}, {2990, 5505}, 100, {2990, 5505}, "the same ratio, larger"},
      {{598, 1101}, {1000, 3000}, 100, {1000, 1841}, "narrower than the image: full width"},
      {{598, 1101}, {299, 1000}, 100, {299, 551}, "550.5 rounds away from zero"},
      {{598, 1101}, {4960, 7016}, 50, {1906, 3508}, "1905.5 to the even 1906"},
      {{598, 1101}, {4960, 7016}, 150, {5716, 10524}, "5716.5 to the even 5716"},
      {{5, 10}, {5, 10}, 50, {2, 5}, "2.5 to the even 2"},
      {{7, 10}, {7, 10}, 50, {4, 5}, "3.5 to the even 4"},
      {{598, 1101}, {4960, 7016}, 0, {0, 0}, "nothing at 0 %"},
      {{0, 0}, {4960, 7016}, 100, {0, 0}, "an empty image"},
  };
  for (const auto& c : cases) EXPECT_EQ(FitToPage(c.bitmap, c.page, c.percent), c.expected) << c.why;
}

TEST(StretchDrawDIB, CopiesEveryPixelIntoTheRectangleWithoutSmoothing) {
  QImage bitmap(2, 2, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 0, 0));
  bitmap.setPixel(1, 0, qRgb(0, 255, 0));
  bitmap.setPixel(0, 1, qRgb(0, 0, 255));
  bitmap.setPixel(1, 1, qRgb(255, 255, 255));
  QImage canvas(10, 10, QImage::Format_RGB32);
  canvas.fill(qRgb(0, 0, 0));
  {
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);  // the canvas's own choice is overridden
    StretchDrawDIB(painter, QRect(0, 0, 6, 8), bitmap);
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform)) << "the canvas is left as it was";
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const QRgb expected = (x >= 6 || y >= 8) ? qRgb(0, 0, 0) : bitmap.pixel(x / 3, y / 4);
      EXPECT_EQ(canvas.pixel(x, y), expected) << x << ", " << y;
    }
}

TEST(RenderEnvelope, PrintImageIsTheEnvelopeOnTheLargerSurface) {
  const TDocument doc = MakeTestDocument();
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, {});
  ASSERT_EQ(image.size(), QSize(598, 1101));
  EXPECT_EQ(image.pixel(56, 300), qRgb(0, 0, 0)) << "the face's left edge";
  EXPECT_EQ(image.pixel(300, 100), qRgb(0, 0, 0)) << "the face's top edge";
  EXPECT_EQ(image.pixel(597, 1100), qRgb(255, 255, 255)) << "the extra column and row stay white";
  // The known text sits left-aligned inside the face.
  const QRect text = BoundingBox(image, IsRed);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_GE(text.left(), 57);
  EXPECT_LT(text.left(), 70);
  EXPECT_GE(text.top(), 200);
  EXPECT_LT(text.bottom(), 260);
}

// A QPrinter writing a PDF file goes through the same path as a spooler queue.
struct PdfPrint {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("page.pdf"));
  QPrinter printer{QPrinter::HighResolution};
  PdfPrint(QPageSize size, QPageLayout::Orientation orientation, QMarginsF marginsPt) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageLayout(QPageLayout(size, orientation, marginsPt, QPageLayout::Point));
  }
};

TEST(PrintBitmap, PutsTheImageAtTheTopLeftOfThePrintableArea) {
  const QImage image = RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, {});
  const struct {
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    QMarginsF margins;
  } pages[] = {
      {QPageSize::A4, QPageLayout::Portrait, {0, 0, 0, 0}},
      {QPageSize::A4, QPageLayout::Landscape, {0, 0, 0, 0}},
      {QPageSize::Letter, QPageLayout::Portrait, {30, 50, 20, 40}},
  };
  for (const auto& p : pages) {
    PdfPrint print(QPageSize(p.size), p.orientation, p.margins);
    SCOPED_TRACE(QPageSize::name(p.size).toStdString() +
                 (p.orientation == QPageLayout::Landscape ? " landscape" : ""));
    PrintBitmap(print.printer, image, 100);
    const QRectF printable = print.printer.pageLayout().paintRect(QPageLayout::Point);
    ExpectImageOnPage(RasterizePdf(print.path, 150), 150, image, EnvelopeOnPrintableArea(printable));
  }
}

TEST(PrintBitmap, ScalesByPercent) {
  const QImage image = RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, {});
  PdfPrint print(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
  PrintBitmap(print.printer, image, 50);
  const QRectF full = EnvelopeOnPrintableArea(print.printer.pageLayout().paintRect(QPageLayout::Point));
  // Fine enough a raster that no one-pixel line of the half-size image is lost.
  ExpectImageOnPage(RasterizePdf(print.path, 300), 300, image, QRectF(full.topLeft(), full.size() / 2));
}

TEST(PrintBitmap, AFileThatCannotBeWrittenFailsAndPutsTheCursorBack) {
  const QImage image = RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, {});
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QStringLiteral("/nonexistent-folder/page.pdf"));
  // The file writer's own error, which names the reason.
  EXPECT_THROW(PrintBitmap(printer, image, 100), EInOutError);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(printer.paintingActive());
}

TEST(PrintBitmap, ShowsTheBusyCursorOnlyWhilePrinting) {
  const QImage image = RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, {});
  PdfPrint print(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
  PrintBitmap(print.printer, image, 100);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(QFile::exists(print.path));
}

TEST(RenderPdf, WritesThePageAPrintProduces) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QImage expected = RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, {});
  const struct {
    QStringList options;
    QSizeF pagePt;
  } cases[] = {
      {{}, {595, 842}},
      {{QStringLiteral("--page"), QStringLiteral("letter")}, {612, 792}},
      {{QStringLiteral("--page"), QStringLiteral("A5")}, {420, 595}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(u' ').toStdString());
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    const TCliRun run = RunCli(QStringList{QStringLiteral("render"), document, pdf} + c.options);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QImage page = RasterizePdf(pdf, 150);
    EXPECT_NEAR(page.width(), c.pagePt.width() * 150 / 72, 1);
    EXPECT_NEAR(page.height(), c.pagePt.height() * 150 / 72, 1);
    ExpectImageOnPage(page, 150, expected, EnvelopeOnPrintableArea(QRectF(QPointF(0, 0), c.pagePt)));
  }
}

TEST(RenderPdf, RefusesAnUnknownPageSizeAndLeavesNoFile) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
  const TCliRun run = RunCli({QStringLiteral("render"), SaveTestDocument(folder.path()), pdf,
                              QStringLiteral("--page"), QStringLiteral("Napkin")});
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("unknown page size Napkin"))) << run.Errors.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
