/*
 * Drives the window's picture command through its file dialog and checks what it does to the
 * document, the preview, the error texts, the undo history and the number of repaints. The tests
 * go through loadPicture, or through command with no file for a cancelled dialog, and then look at
 * form->Document and preview(). Those about unreadable files load a good picture first, keep
 * copies of it and of the preview, and compare both after each bad file. The last two build a
 * drawing slow enough for a progress to show and act from a handler, which has to be registered
 * before the load starts.
 */
#include "CommandsFixture.h"

#include "BackgroundWork.h"

namespace {

QString Bitmap(const char* name) { return Fixture(QStringLiteral("bitmaps/") + QString::fromLatin1(name)); }

// The 3 x 2 picture most bitmap fixtures carry, rows top-down.
const QRgb Standard[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                             {qRgb(0x12, 0x34, 0x56), qRgb(255, 255, 255), qRgb(0, 0, 0)}};

// The middle of the face's cell that pixel (column, row) of a 3 x 2 picture covers.
QPoint CellCentre(int column, int row) {
  // The centres lie at odd sixths of the width and odd quarters of the height: column 2 is at 5/6,
  // row 1 at 3/4. Multiplying before the integer division keeps the rounding below one pixel.
  return {PictureArea.x() + PictureArea.width() * (2 * column + 1) / 6,
          PictureArea.y() + PictureArea.height() * (2 * row + 1) / 4};
}

}  // namespace

TEST_F(CommandsTest, PictureCommandStretchesABitmapOverTheWholeFace) {
  for (const char* name : {"bpp24.bmp", "bpp4.bmp", "rle8.bmp"}) {
    SCOPED_TRACE(name);
    // Made anew for each file and before the load, so a count of 1 belongs to this load alone.
    PaintCounter counter(form->PaintBox1);
    loadPicture(Bitmap(name));
    EXPECT_EQ(requests.back().component, "bsSkinOpenPictureDialog1");
    EXPECT_EQ(counter.paints, 1);
    EXPECT_TRUE(form->Document.PictureLoaded);
    EXPECT_EQ(form->Document.Picture.Width, 3);
    EXPECT_EQ(form->Document.Picture.Height, 2);
    const QImage shown = preview();
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 3; ++column)
        EXPECT_EQ(shown.pixel(CellCentre(column, row)), Standard[row][column]) << column << "," << row;
    // Corner to corner, just inside the face's solid lines.
    EXPECT_EQ(shown.pixel(PictureArea.topLeft()), Standard[0][0]);
    // QRect::bottomRight is the last pixel inside the area, x + width - 1, so it still belongs to
    // the picture and not to the line next to it.
    EXPECT_EQ(shown.pixel(PictureArea.bottomRight()), Standard[1][2]);
  }
}

TEST_F(CommandsTest, ABitmapThatCannotBeReadLeavesThePictureAsItWas) {
  loadPicture(Bitmap("bpp24.bmp"));
  const TPicture before = form->Document.Picture;
  const QImage shown = preview();

  for (const char* name : {"signature.bmp", "enhanced.emf"}) {
    SCOPED_TRACE(name);
    PaintCounter counter(form->PaintBox1);
    loadPicture(Bitmap(name));
    // Each pass expects exactly one text, so takeErrors has to empty the list it returns;
    // otherwise the second file would be compared with two.
    EXPECT_EQ(takeErrors(), QStringList{"Bitmap image is not valid."});
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(SamePicture(form->Document.Picture, before));
    EXPECT_TRUE(form->Document.PictureLoaded);
    EXPECT_EQ(preview(), shown);
  }
  // A bitmap that ends too early has a text of its own, apart from the one for a file that is no
  // bitmap.
  loadPicture(Bitmap("short.bmp"));
  EXPECT_EQ(takeErrors(), QStringList{"Stream read error."});
}

TEST_F(CommandsTest, PictureCommandLoadsEveryCommonFormat) {
  const struct {
    const char* file;
    int width, height;
    QRgb topLeft;
  } cases[] = {
      {"pictures/png_rgb.png", 3, 2, qRgb(255, 0, 0)},
      {"pictures/tiff_pages.tif", 3, 2, qRgb(255, 0, 0)},
      {"pictures/ico_sizes.ico", 32, 32, qRgb(255, 0, 0)},
      {"bitmaps/icon.ico", 1, 1, qRgb(255, 0, 0)},
      {"pictures/svg_viewbox.svg", 1932, 966, qRgb(255, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    loadPicture(Fixture(QString::fromLatin1(c.file)));
    // Checked before the size, so that a failed load shows up with its error text and not just as
    // a wrong width.
    EXPECT_EQ(takeErrors(), QStringList{});
    EXPECT_EQ(form->Document.Picture.Width, c.width);
    EXPECT_EQ(form->Document.Picture.Height, c.height);
    EXPECT_EQ(preview().pixel(PictureArea.topLeft()), c.topLeft);
  }
}

TEST_F(CommandsTest, ABrokenPictureOfAnyFormatLeavesThePictureAsItWas) {
  loadPicture(Fixture(QStringLiteral("pictures/png_palette.png")));
  const TPicture before = form->Document.Picture;
  const QImage shown = preview();
  // The text depends on the kind of failure: input that ends early, content that cannot be
  // decoded, or a picture too large to hold. The outcome for the document is the same for all
  // three.
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"cut_png.png", "Stream read error."},
      {"bad_png.png", "Bitmap image is not valid."},
      {"cut_jpeg.jpg", "Stream read error."},
      {"bad_jpeg.jpg", "Bitmap image is not valid."},
      {"bad_webp.webp", "Bitmap image is not valid."},
      {"cut_svg.svg", "Stream read error."},
      // Its decoder hands back the top of the frame; the file is still short.
      {"half_gif.gif", "Stream read error."},
      {"huge_png.png", "Out of memory."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    PaintCounter counter(form->PaintBox1);
    loadPicture(Fixture(QStringLiteral("pictures/") + QString::fromLatin1(c.file)));
    EXPECT_EQ(takeErrors(), QStringList{QString::fromLatin1(c.error)});
    EXPECT_EQ(counter.paints, 0);
    EXPECT_TRUE(SamePicture(form->Document.Picture, before));
    EXPECT_EQ(preview(), shown);
  }
}

TEST_F(CommandsTest, AFailedFirstPictureLeavesNoPictureShown) {
  loadPicture(Bitmap("signature.bmp"));
  EXPECT_EQ(takeErrors(), QStringList{"Bitmap image is not valid."});
  // There is no earlier picture to keep here, so the flag must still be false and the picture
  // empty after the error.
  EXPECT_FALSE(form->Document.PictureLoaded);
  EXPECT_TRUE(form->Document.Picture.empty());
}

TEST_F(CommandsTest, AnEmptyBitmapFileGivesAnEmptyPictureAndDrawsNone) {
  loadPicture(Bitmap("bpp24.bmp"));
  loadPicture(Bitmap("empty.bmp"));
  // The flag tells that a load succeeded, not that there are pixels: it is true here with a 0 x 0
  // picture, so code that draws cannot rely on it alone.
  EXPECT_TRUE(form->Document.PictureLoaded);
  EXPECT_EQ(form->Document.Picture.Width, 0);
  EXPECT_EQ(form->Document.Picture.Height, 0);
  EXPECT_EQ(preview(), Rendered(form->Document));
  EXPECT_EQ(preview().pixel(CellCentre(0, 0)), qRgb(255, 255, 255));
}

TEST_F(CommandsTest, CancellingThePictureDialog) {
  // Before any file was chosen: nothing happens.
  {
    PaintCounter counter(form->PaintBox1);
    // std::nullopt answers the dialog without choosing a file.
    command(63, std::nullopt);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_FALSE(form->Document.PictureLoaded);
  }
  // After a picture was loaded: it stays, and the preview repaints.
  loadPicture(Bitmap("bpp24.bmp"));
  const TPicture loaded = form->Document.Picture;
  PaintCounter counter(form->PaintBox1);
  command(63, std::nullopt);
  EXPECT_EQ(counter.paints, 1);
  EXPECT_TRUE(form->Document.PictureLoaded);
  EXPECT_TRUE(SamePicture(form->Document.Picture, loaded));
  // The dialog opens on the file chosen before.
  EXPECT_EQ(requests.back().fileName, QStringLiteral("bpp24.bmp"));
}

TEST_F(CommandsTest, APictureLoadedIsSavedWithTheDocumentAsItsPixels) {
  loadPicture(Bitmap("bpp4.bmp"));
  save(scratch(QStringLiteral("pictured.tvl")));
  const QByteArray bytes = FileBytes(scratch(QStringLiteral("pictured.tvl")));
  // The picture ends the file: width and height take 8 bytes from 5400, then 3 x 2 pixels of 3
  // bytes make 18, so 5426 in all.
  ASSERT_EQ(bytes.size(), 5408 + 3 * 6);
  // Rows top-down, blue green red.
  EXPECT_EQ(bytes.mid(5400, 8), QByteArray("\x03\0\0\0\x02\0\0\0", 8));
  // Rows follow each other without padding: 3 pixels take 9 bytes, so the second row starts at
  // 5417. The explicit length is needed because the literals contain zero bytes, which would
  // otherwise end them.
  EXPECT_EQ(bytes.mid(5408, 9), QByteArray("\0\0\xff\0\xff\0\xff\0\0", 9));
  EXPECT_EQ(bytes.mid(5417, 9), QByteArray("\x56\x34\x12\xff\xff\xff\0\0\0", 9));
}

namespace {

// A drawing of many thin lines: far longer to draw than the moment before a
// progress shows.
QString SlowDrawing(const QString& path) {
  // The file is closed and flushed when this object goes out of scope, so the drawing is complete
  // on disk once the caller has the path.
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)");
  std::uint32_t seed = 3;
  // A fixed seed and wrapping 32-bit arithmetic give the same drawing on each run. The shift binds
  // before the mask, so bits 8 to 17 are taken, a value from 0 to 1023; the first one is 805.
  const auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8 & 0x3ff; };
  for (int i = 0; i < 20000; ++i)
    file.write(QStringLiteral(R"(<line x1="%1" y1="%2" x2="%3" y2="%4" stroke="#%5" stroke-width="0.7"/>)")
                   .arg(next())
                   .arg(next())
                   .arg(next())
                   .arg(next())
                   .arg(next() * 16381 & 0xffffff, 6, 16, QLatin1Char('0'))
                   .toUtf8());
  file.write("</svg>");
  return path;
}

}  // namespace

TEST_F(CommandsTest, ASlowPictureShowsAProgressWhileTheWindowPaintsAndCancelKeepsTheDocument) {
  loadPicture(Bitmap("bpp24.bmp"));
  const TPicture before = form->Document.Picture;
  int progresses = 0;
  bool painted = false;
  dialogs.on(QStringLiteral("PictureProgress"), [&](QDialog& progress) {
    ++progresses;
    // The window keeps painting while the picture is drawn.
    PaintCounter counter(form->PaintBox1);
    form->PaintBox1->update();
    // update() only schedules a paint. qWaitFor runs the event loop, so the paint can arrive here
    // while the drawing goes on in the background.
    painted = QTest::qWaitFor([&] { return counter.paints > 0; }, 5000);
    test_support::PressCancel(progress);
  });
  loadPicture(SlowDrawing(scratch(QStringLiteral("slow.svg"))));
  EXPECT_EQ(progresses, 1);
  EXPECT_TRUE(painted);
  EXPECT_TRUE(SamePicture(form->Document.Picture, before));
  EXPECT_TRUE(form->History.Modified()) << "the first picture's change, and no other";
  // One undo must use up the whole history: the cancelled picture added no step of its own.
  form->Undo();
  EXPECT_FALSE(form->History.CanUndo());
  EXPECT_TRUE(form->Document.Picture.empty());
}

TEST_F(CommandsTest, ClosingTheWindowDuringASlowPictureDoesNotWaitForIt) {
  dialogs.on(QStringLiteral("PictureProgress"), [&](QDialog&) { form->close(); });
  loadPicture(SlowDrawing(scratch(QStringLiteral("slow.svg"))));
  // Back while the drawing is still being drawn: nobody waited for it.
  EXPECT_TRUE(TBackgroundWork::running());
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->Document.Picture.empty());
  // Shows that the close came from the progress handler, and so during the load.
  EXPECT_EQ(dialogs.shown(QStringLiteral("PictureProgress")), 1);
}
