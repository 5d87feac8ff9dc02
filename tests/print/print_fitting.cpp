// The fitting of the print image to a page, the stretched copy and the print
// path into a PDF file: everything of printing that needs no spooler.

#include "Envelope.h"
#include "PrintTestSupport.h"

#include "Errors.h"
#include "PageJob.h"
#include "Printing.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

using namespace tovrell;

namespace {

TEST(FitToPage, FillsThePageWithoutDistortion) {
  // The rows tell two rounding rules apart: the fit sends 550.5 up to 551, while the percentage
  // sends 2.5 down to 2 and 3.5 up to 4. Using a single rule for both steps breaks at least one of
  // these rows.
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

// With Fit the percentage scales the image from the top left corner of the page. With Actual the
// percentage is ignored, the size comes from the resolution and the image is centred. The offset
// is added last in both, in millimetres, positive to the right and down.
TEST(PlaceOnPage, FitsOrKeepsTheActualSizeThenMovesByTheOffset) {
  const QSize image(598, 1101);
  // A4 at 300 dots per inch, all of it printable.
  const QSize a4(2480, 3508);
  const auto fit = [](QPointF offset) { return TPagePlacement{TPrintScale::Fit, offset}; };
  const auto actual = [](QPointF offset) { return TPagePlacement{TPrintScale::Actual, offset}; };
  const struct {
    TPagePlacement placement;
    int percent;
    // Left, top, width and height in dots. The centring rounds halves down: (2480 - 1869) / 2 =
    // 305.5 gives 305 and (3508 - 3441) / 2 = 33.5 gives 33.
    QRect expected;
    const char* why;
  } cases[] = {
      {fit({}), 100, {0, 0, 1905, 3508}, "fitted at the top left corner, as always"},
      {fit({}), 50, {0, 0, 952, 1754}, "fitted, then scaled"},
      // 598 × 300 / 96 = 1868.75 and 1101 × 300 / 96 = 3440.625, centred
      // with the odd pixel on the right and at the bottom.
      {actual({}), 100, {305, 33, 1869, 3441}, "actual size, centred"},
      {actual({}), 50, {305, 33, 1869, 3441}, "actual size is no percentage of the page"},
      // 10 mm = 118.1 dots, -2.5 mm = -29.5 dots (away from zero).
      {fit({10, -2.5}), 100, {118, -30, 1905, 3508}, "an offset moves the fitted image, even off the page"},
      {actual({-10, 2.5}), 100, {305 - 118, 33 + 30, 1869, 3441}, "and the actual-size one"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceOnPage(image, a4, 300, c.percent, c.placement), c.expected) << c.why;

  // Just large enough, and a pixel short in either direction.
  EXPECT_EQ(PlaceOnPage(image, {1869, 3441}, 300, 100, actual({})), QRect(0, 0, 1869, 3441));
  // Each page is short in one direction only: 1868 is one dot less than the width of 1869, and
  // 3440 one less than the height of 3441, while the other side has room to spare.
  for (const QSize page : {QSize(1868, 3508), QSize(2480, 3440)}) {
    try {
      PlaceOnPage(image, page, 300, 100, actual({}));
      // Reached only if nothing was thrown; it records a failure and lets the loop go on to the
      // other page.
      ADD_FAILURE() << "an envelope larger than the page was placed on " << page.width() << "x"
                    << page.height();
    } catch (const EPrinter& e) {
      // The millimetres come from 96 pixels to the inch: 598 / 96 × 25.4 = 158.2 and 1101 / 96 ×
      // 25.4 = 291.3. Only the start is compared, since the rest names the page's own size, which
      // differs between the two.
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
          QStringLiteral("The envelope at actual size (158 × 291 mm) does not fit")))
          << e.what();
    }
  }
}

// The print preview's sheet and a job's PDF page come from the same job, in
// either quality.
TEST(PageJobSheet, IsThePageTheJobsPdfPrints) {
  // The same document, texts, layout and placement go through TPageJob twice, once into a PDF file
  // at 1200 dots per inch and once onto a sheet at 150. The PDF is then rasterized at 150 as well,
  // so that both pages have the same pixel grid.
  const TDocument doc = MakeTestDocument();
  QTemporaryDir dir;
  const struct {
    QPageLayout layout;
    TPagePlacement placement;
    const char* why;
  } cases[] = {
      {QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}), {}, "fitted on a whole page"},
      {QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}),
       {TPrintScale::Actual, {5, -3}},
       "actual size, moved"},
      {QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, {30, 50, 20, 40}),
       {TPrintScale::Fit, {-20, 0}},
       "margins, and an offset off the printable area"},
  };
  // Fine enough that the envelope is enlarged on every one of these pages, so
  // no line of it is dropped.
  constexpr int dpi = 150;
  for (const TPrintQuality quality : {TPrintQuality::ExactPixels, TPrintQuality::Sharp})
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      SCOPED_TRACE(quality == TPrintQuality::Sharp ? "sharp" : "exact pixels");
      // The name is the same in each pass, so a job replaces the PDF of the one before it.
      const QString pdf = dir.filePath(QStringLiteral("page.pdf"));
      TPageJob job(std::make_unique<TFileDestination>(pdf.toStdString(), pdf.toStdString()),
                   {c.layout, 1200, c.placement, {}});
      job.addEnvelope(doc, EnvelopeTextsOf(doc.Blocks), {}, quality);
      // The job has to be finished before its PDF is read, and the sheet below before its image is
      // taken.
      job.finish();
      TPageJob sheet(TPageJob::TSheet{}, {c.layout, dpi, c.placement, {}});
      sheet.addEnvelope(doc, EnvelopeTextsOf(doc.Blocks), {}, quality);
      sheet.finish();
      ExpectSamePage(sheet.sheet(), RasterizePdf(pdf, dpi));
    }
}

// The image is 598 × 1101, so in whole pixels its centre lies at 598 / 2 = 299 and 1101 / 2 = 550,
// and its last pixel is (597, 1100). An inch is 96 pixels here, the same scale as the actual size.
TEST(CalibrationImage, MarksTheCentreAndEveryInch) {
  const QImage mark = CalibrationImage(PrintSurfaceSize);
  ASSERT_EQ(mark.size(), PrintSurfaceSize);
  const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
  EXPECT_EQ(mark.pixel(0, 500), black) << "border";
  EXPECT_EQ(mark.pixel(597, 1100), black) << "border";
  EXPECT_EQ(mark.pixel(299, 10), black) << "the vertical line through the centre";
  EXPECT_EQ(mark.pixel(10, 550), black) << "the horizontal line through the centre";
  // Five pixels off the centre line, at (395, 545), so that a black pixel here belongs to the tick
  // and not to the line itself.
  EXPECT_EQ(mark.pixel(299 + 96, 550 - 5), black) << "a tick an inch right of the centre";
  EXPECT_EQ(mark.pixel(299 - 5, 550 + 2 * 96), black) << "a tick two inches below it";
  // Halfway to the first tick, at the same five pixels from the line.
  EXPECT_EQ(mark.pixel(299 + 48, 550 - 5), white) << "nothing between the ticks";
}

// Each source pixel has to become a solid block, 6 / 2 = 3 pixels wide and 8 / 2 = 4 high.
// Smoothing would mix the colours where the blocks meet, and the exact comparisons would fail
// there.
TEST(StretchDrawDIB, CopiesEveryPixelIntoTheRectangleWithoutSmoothing) {
  QImage bitmap(2, 2, QImage::Format_RGB32);
  bitmap.setPixel(0, 0, qRgb(255, 0, 0));
  bitmap.setPixel(1, 0, qRgb(0, 255, 0));
  bitmap.setPixel(0, 1, qRgb(0, 0, 255));
  bitmap.setPixel(1, 1, qRgb(255, 255, 255));
  QImage canvas(10, 10, QImage::Format_RGB32);
  // None of the four source pixels is black, so a black canvas shows both a pixel left out inside
  // the rectangle and one painted outside it.
  canvas.fill(qRgb(0, 0, 0));
  {
    // The inner scope ends the painter before the canvas is read.
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);  // the canvas's own choice is overridden
    StretchDrawDIB(painter, QRect(0, 0, 6, 8), bitmap);
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform)) << "the canvas is left as it was";
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      // Pixel (2, 3) comes from column 2 / 3 = 0 and row 3 / 4 = 0, the red one, and (3, 3) from
      // column 1, the green one. The bounds are tested first because x = 6 would ask the bitmap
      // for column 2, which it does not have.
      const QRgb expected = (x >= 6 || y >= 8) ? qRgb(0, 0, 0) : bitmap.pixel(x / 3, y / 4);
      EXPECT_EQ(canvas.pixel(x, y), expected) << x << ", " << y;
    }
}

TEST(RenderEnvelope, PrintImageIsTheEnvelopeOnTheLargerSurface) {
  const TDocument doc = MakeTestDocument();
  const QImage image = RenderEnvelope(doc, PrintSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  // A wrong size stops the test, since the fixed positions below make sense only on this size.
  ASSERT_EQ(image.size(), QSize(598, 1101));
  EXPECT_EQ(image.pixel(56, 300), qRgb(0, 0, 0)) << "the face's left edge";
  EXPECT_EQ(image.pixel(300, 100), qRgb(0, 0, 0)) << "the face's top edge";
  EXPECT_EQ(image.pixel(597, 1100), qRgb(255, 255, 255)) << "the extra column and row stay white";
  // The known text sits left-aligned inside the face.
  const QRect text = BoundingBox(image, IsRed);
  // Without a red pixel there is no box to measure, so the bounds below are not tried.
  ASSERT_FALSE(text.isEmpty());
  // The face's left edge is at column 56, so 57 is the first column inside it. The ranges leave
  // some room for the way the glyphs are drawn.
  EXPECT_GE(text.left(), 57);
  EXPECT_LT(text.left(), 70);
  EXPECT_GE(text.top(), 200);
  EXPECT_LT(text.bottom(), 260);
}

// A QPrinter writing a PDF file goes through the same path as a spooler queue.
struct PdfPrint {
  // The members are built in this order and destroyed in reverse: path needs dir, and the
  // temporary folder is removed together with the PDF. The file therefore has to be read while the
  // PdfPrint still exists.
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("page.pdf"));
  QPrinter printer{QPrinter::HighResolution};
  // All of the output is set up here, before a painter begins, because a QPrinter takes no new
  // output format or file name while it is printing.
  PdfPrint(QPageSize size, QPageLayout::Orientation orientation, QMarginsF marginsPt) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // The margins are left, top, right and bottom in points: {30, 50, 20, 40} on Letter, 612 ×
    // 792, leaves a printable area of 562 × 702 at (30, 50).
    printer.setPageLayout(QPageLayout(size, orientation, marginsPt, QPageLayout::Point));
  }
};

// The image belongs at the corner of the printable area, not of the sheet; only the Letter page,
// with its margins, tells the two apart. On all three pages the height limits the size.
TEST(PrintBitmap, PutsTheImageAtTheTopLeftOfThePrintableArea) {
  const QImage image =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  const struct {
    QPageSize::PageSizeId size;
    QPageLayout::Orientation orientation;
    QMarginsF margins;
  } pages[] = {
      {QPageSize::A4, QPageLayout::Portrait, {0, 0, 0, 0}},
      {QPageSize::A4, QPageLayout::Landscape, {0, 0, 0, 0}},
      {QPageSize::Letter, QPageLayout::Portrait, {30, 50, 20, 40}},
  };
  // Each page gets a printer and a folder of its own, so no setting or file carries over to the
  // next.
  for (const auto& p : pages) {
    PdfPrint print(QPageSize(p.size), p.orientation, p.margins);
    SCOPED_TRACE(QPageSize::name(p.size).toStdString() +
                 (p.orientation == QPageLayout::Landscape ? " landscape" : ""));
    PrintBitmap(print.printer, image, 100);
    // Asked of the printer instead of being worked out from the margins, so the expectation
    // follows the layout the printer really holds.
    const QRectF printable = print.printer.pageLayout().paintRect(QPageLayout::Point);
    ExpectImageOnPage(RasterizePdf(print.path, 150), 150, image, EnvelopeOnPrintableArea(printable));
  }
}

TEST(PrintBitmap, ScalesByPercent) {
  const QImage image =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  PdfPrint print(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
  PrintBitmap(print.printer, image, 50);
  // At 50 % the top left corner stays and only the size is halved. A4 is 842 points high, so the
  // image is 421, which gives its 1101 rows 1754 pixels at 300 dots per inch. At 150 there would
  // be 877, fewer than the rows.
  const QRectF full = EnvelopeOnPrintableArea(print.printer.pageLayout().paintRect(QPageLayout::Point));
  // Fine enough a raster that no one-pixel line of the half-size image is lost.
  ExpectImageOnPage(RasterizePdf(print.path, 300), 300, image, QRectF(full.topLeft(), full.size() / 2));
}

TEST(PrintBitmap, AFileThatCannotBeWrittenFailsAndPutsTheCursorBack) {
  const QImage image =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QStringLiteral("/nonexistent-folder/page.pdf"));
  // Only ECannotWrite is caught, so an error of another type also fails the test.
  try {
    PrintBitmap(printer, image, 100);
    ADD_FAILURE() << "printed into a folder that does not exist";
  } catch (const ECannotWrite& e) {
    // The whole text is compared: it has to name both the file and the reason.
    EXPECT_STREQ(e.what(), "cannot write /nonexistent-folder/page.pdf: Invalid filename");
  }
  // Qt keeps override cursors on a stack and returns null only when it is empty, so a busy cursor
  // that was not taken back on the way out of the exception shows here.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A painter still open on the printer would keep it active.
  EXPECT_FALSE(printer.paintingActive());
}

TEST(PrintBitmap, ShowsTheBusyCursorOnlyWhilePrinting) {
  const QImage image =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  PdfPrint print(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
  PrintBitmap(print.printer, image, 100);
  // The normal return has to take the cursor back just as the exception does in the test above.
  // The file check then shows that a print really ran.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(QFile::exists(print.path));
}

// Runs the program itself and compares its PDF with an image rendered in this process.
TEST(RenderPdf, WritesThePageAPrintProduces) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QImage expected =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  const struct {
    QStringList options;
    // Whole points, A4 when no --page is given. The name is accepted as letter here and as Letter
    // in a test below.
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
    // A failed run stops the test, because page.pdf could still be the one from the case before.
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QImage page = RasterizePdf(pdf, 150);
    // A4 comes to 595 × 150 / 72 = 1239.6 by 842 × 150 / 72 = 1754.2 pixels; the tolerance of 1
    // covers the rounding to whole ones.
    EXPECT_NEAR(page.width(), c.pagePt.width() * 150 / 72, 1);
    EXPECT_NEAR(page.height(), c.pagePt.height() * 150 / 72, 1);
    // The whole page counts as printable here: the rectangle starts at (0, 0) and has no margins.
    ExpectImageOnPage(page, 150, expected, EnvelopeOnPrintableArea(QRectF(QPointF(0, 0), c.pagePt)));
  }
}

TEST(RenderPdf, PlacesThePageAsScaleAndOffsetSay) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  const QImage expected =
      RenderEnvelope(MakeTestDocument(), PrintSurfaceSize, EnvelopeTextsOf(MakeTestDocument().Blocks));
  // The print image at 96 pixels to the inch is 448.5 × 825.75 points.
  const QSizeF actual(448.5, 825.75);
  // Points in a millimetre, about 2.835, as an inch is 72 points or 25.4 mm.
  const double mm = 72 / 25.4;
  // Actual size is centred first and then moved: on A4 the left edge is at (595 - 448.5) / 2 =
  // 73.25 points, and -20 mm takes off 56.69, leaving 16.56. The top goes from 8.125 to 18.05 with
  // 3.5 mm. An offset without --scale moves the fitted envelope, and the value may follow --offset
  // as its own argument or after an equals sign.
  const struct {
    QStringList options;
    QRectF expectedPt;
  } cases[] = {
      {{QStringLiteral("--scale"), QStringLiteral("fit")}, EnvelopeOnPrintableArea({0, 0, 595, 842})},
      {{QStringLiteral("--scale"), QStringLiteral("actual")},
       {{(595 - 448.5) / 2, (842 - 825.75) / 2}, actual}},
      {{QStringLiteral("--scale"), QStringLiteral("actual"), QStringLiteral("--offset"),
        QStringLiteral("-20,3.5")},
       {{(595 - 448.5) / 2 - 20 * mm, (842 - 825.75) / 2 + 3.5 * mm}, actual}},
      {{QStringLiteral("--offset=12,0")}, EnvelopeOnPrintableArea({0, 0, 595, 842}).translated(12 * mm, 0)},
      {{QStringLiteral("--page"), QStringLiteral("A3"), QStringLiteral("--scale"), QStringLiteral("actual")},
       {{(842 - 448.5) / 2, (1191 - 825.75) / 2}, actual}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(u' ').toStdString());
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    const TCliRun run = RunCli(QStringList{QStringLiteral("render"), document, pdf} + c.options);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    ExpectImageOnPage(RasterizePdf(pdf, 150), 150, expected, c.expectedPt);
  }
}

TEST(RenderPdf, RefusesAPlacementThatIsNoneAndLeavesNoFile) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString document = SaveTestDocument(folder.path());
  // Exit code 2 goes with options that are refused as such, 1 with a valid choice that does not
  // fit the page. An offset needs exactly two numbers, and their size is limited too: 0,-150 is
  // well formed and still refused. Letter is 215.9 × 279.4 mm, which the message rounds to 216 ×
  // 279.
  const struct {
    QStringList options;
    int exitCode;
    const char* error;
  } cases[] = {
      {{QStringLiteral("--scale"), QStringLiteral("half")}, 2, "--scale must be fit or actual, not half"},
      {{QStringLiteral("--offset"), QStringLiteral("3")}, 2, "--offset must be X,Y in millimetres"},
      {{QStringLiteral("--offset"), QStringLiteral("3,x")}, 2, "--offset must be X,Y in millimetres"},
      {{QStringLiteral("--offset"), QStringLiteral("1,2,3")}, 2, "--offset must be X,Y in millimetres"},
      {{QStringLiteral("--offset"), QStringLiteral("0,-150")}, 2, "--offset must be X,Y in millimetres"},
      // Letter is 279 mm high: the 291 mm envelope does not fit.
      {{QStringLiteral("--page"), QStringLiteral("Letter"), QStringLiteral("--scale"),
        QStringLiteral("actual")},
       1,
       "The envelope at actual size (158 × 291 mm) does not fit on the printable area of the page (216 × 279 "
       "mm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.join(u' ').toStdString());
    const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
    const TCliRun run = RunCli(QStringList{QStringLiteral("render"), document, pdf} + c.options);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_TRUE(run.Errors.contains(QString::fromUtf8(c.error))) << run.Errors.toStdString();
    // One file name serves all the cases because none of them may create it.
    EXPECT_FALSE(QFile::exists(pdf));
  }
  // A PNG has no page to place the envelope on.
  const TCliRun png = RunCli({QStringLiteral("render"), document, folder.filePath(QStringLiteral("e.png")),
                              QStringLiteral("--scale"), QStringLiteral("actual")});
  // The scale is refused as a wrong option instead of being silently ignored.
  EXPECT_EQ(png.ExitCode, 2);
  EXPECT_TRUE(png.Errors.contains(QStringLiteral("--scale applies to PDF output")))
      << png.Errors.toStdString();
}

TEST(RenderPdf, RefusesAnUnknownPageSizeAndLeavesNoFile) {
  REQUIRE_CLI();
  QTemporaryDir folder;
  const QString pdf = folder.filePath(QStringLiteral("page.pdf"));
  const TCliRun run = RunCli({QStringLiteral("render"), SaveTestDocument(folder.path()), pdf,
                              QStringLiteral("--page"), QStringLiteral("Napkin")});
  // Handled like the other option errors, with the name quoted as it was typed.
  EXPECT_EQ(run.ExitCode, 2);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("unknown page size Napkin"))) << run.Errors.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
}

}  // namespace
