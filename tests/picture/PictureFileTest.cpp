/*
 * Holds the picture loader to exact pixels, sizes and error texts. Small fixtures go through
 * LoadPictureFile by path and DecodePicture by bytes, and both ways must agree; the later tests
 * write their own drawings, damaged files and large images to a temporary directory first.
 * Expected colours come from the small arithmetic helpers below, and decoded ones are read back
 * through at(), which relies on the tests having checked the picture's size beforehand. The last
 * test covers PreviewPictureFile, which answers a bad file with a null image where the loader
 * throws.
 */
#include "PictureFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

QString fixture(const std::string& name) {
  return QStringLiteral(TOVRELL_FIXTURES "/pictures/") + QString::fromStdString(name);
}

struct Rgb {
  int r, g, b;
};

// Pixels lie three bytes each, blue first, row after row from the top with no padding: in a 3 x 2
// picture (1, 1) starts at byte 3 * (1 * 3 + 1) = 12. Nothing is checked against the picture's
// bounds, so callers must compare its size first.
Rgb at(const TPicture& picture, int x, int y) {
  const std::uint8_t* p = picture.Pixels.data() + 3 * (std::size_t(y) * picture.Width + x);
  return {p[2], p[1], p[0]};
}

// Expected values are worked out here from what the fixture script wrote,
// never by asking Qt.
int round16(int v) { return static_cast<int>(std::lround(v * 255.0 / 65535.0)); }
// Lays one channel over white at alpha `a`. over8(200, 64) is 200 * 64 / 255 + 191 = 241.2, so
// 241; alpha 0 gives 255 whatever the colour, and alpha 255 gives the colour back.
int over8(int c, int a) { return static_cast<int>(std::lround(c * a / 255.0 + (255 - a))); }
// Blends at 16 bits and only then scales to 8, so there is a single rounding: over16(0x8000,
// 0x8000) is 49151.25 of 65535, which comes to 191. The cast to double keeps the product out of
// int, which 65535 * 65535 would overflow.
int over16(int c, int a) {
  return static_cast<int>(std::lround((c * double(a) / 65535.0 + (65535 - a)) * 255 / 65535));
}
// The sRGB curve, with its straight piece near black: a linear 128 becomes 188.
int linearToSrgb(int v) {
  const double l = v / 255.0;
  const double s = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(s * 255));
}

// Slate differs in all three channels, so a swap of any two shows up; the pure colours alone would
// miss some mistakes in scaling.
const Rgb Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, Slate{0x12, 0x34, 0x56}, White{255, 255, 255},
    Black{0, 0, 0};
// Indexed by row, then column: Standard[1][0] is Slate.
const std::vector<std::vector<Rgb>> Standard{{Red, Green, Blue}, {Slate, White, Black}};

struct Probe {
  int x, y;
  Rgb colour;
};

struct GoodCase {
  const char* file;
  int width;
  int height;
  std::vector<Probe> probes;
  int tolerance;  // per channel: lossy coding moves colours a little
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its file instead
// of dumping the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.file; }

std::vector<Probe> standardProbes() {
  std::vector<Probe> probes;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) probes.push_back({x, y, Standard[y][x]});
  return probes;
}

// Covers all 99 pixels of the 11 x 9 image, since PNG interlacing spreads neighbours over
// different passes, and this size leaves partial 8 x 8 tiles on both sides. The formula makes
// neighbours differ: (10, 8) is 370 % 256 = 114, 424 % 256 = 168 and 198.
std::vector<Probe> interlacedProbes() {
  std::vector<Probe> probes;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 11; ++x)
      probes.push_back({x, y, {(37 * x) % 256, (53 * y) % 256, (11 * (x + y)) % 256}});
  return probes;
}

class LoadsEveryCommonForm : public testing::TestWithParam<GoodCase> {};

TEST_P(LoadsEveryCommonForm, AsTheDocumentsPixels) {
  const GoodCase& c = GetParam();
  const TPicture picture = LoadPictureFile(fixture(c.file));
  // The size checks are ASSERTs because at() would read outside the buffer if the picture came out
  // smaller than the probes expect.
  ASSERT_EQ(picture.Width, c.width);
  ASSERT_EQ(picture.Height, c.height);
  ASSERT_EQ(picture.Pixels.size(), picture.byteCount());
  for (const Probe& p : c.probes) {
    const Rgb got = at(picture, p.x, p.y);
    EXPECT_NEAR(got.r, p.colour.r, c.tolerance) << "red at " << p.x << "," << p.y;
    EXPECT_NEAR(got.g, p.colour.g, c.tolerance) << "green at " << p.x << "," << p.y;
    EXPECT_NEAR(got.b, p.colour.b, c.tolerance) << "blue at " << p.x << "," << p.y;
  }
  // The bytes in memory decode alike.
  QFile file(fixture(c.file));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compares the whole buffer, so pixels without a probe must agree between the two ways in as
  // well.
  EXPECT_EQ(DecodePicture(file.readAll()).Pixels, picture.Pixels);
}

// Flat 16-pixel squares of a 32 x 16 JPEG: red on the left, blue on the right.
const std::vector<Probe> RedBlue{{8, 8, Red}, {24, 8, Blue}, {2, 2, Red}, {29, 13, Blue}};

// Lossless forms allow no difference at all, the gamma case one step for rounding, and JPEG 12 per
// channel. The two middle SVG probes, at x = 960 and 972, sit six pixels either side of the colour
// border at 1932 / 2 = 966.
INSTANTIATE_TEST_SUITE_P(
    Formats, LoadsEveryCommonForm,
    testing::Values(
        GoodCase{"png_rgb.png", 3, 2, standardProbes(), 0},
        GoodCase{"png_palette.png", 3, 2, standardProbes(), 0},
        // Named .bmp, but a PNG inside.
        GoodCase{"png_named.bmp", 3, 2, standardProbes(), 0},
        GoodCase{"png_interlaced.png", 11, 9, interlacedProbes(), 0},
        GoodCase{"png_grey16.png",
                 3,
                 1,
                 {{0, 0, {round16(0x01FF), round16(0x01FF), round16(0x01FF)}},
                  {1, 0, {round16(0x8000), round16(0x8000), round16(0x8000)}},
                  {2, 0, {round16(0xFF7F), round16(0xFF7F), round16(0xFF7F)}}},
                 0},
        GoodCase{
            "png_rgb16.png",
            2,
            1,
            {{0, 0, {round16(0x01FF), round16(0x7F7F), round16(0xFE80)}}, {1, 0, {255, 0, round16(0x80FF)}}},
            0},
        // Laid over white, and rounded once.
        GoodCase{"png_alpha.png",
                 4,
                 1,
                 {{0, 0, {over8(255, 128), over8(0, 128), over8(0, 128)}},
                  {1, 0, White},
                  {2, 0, Slate},
                  {3, 0, {over8(0, 64), over8(200, 64), over8(100, 64)}}},
                 0},
        GoodCase{"png_alpha16.png",
                 1,
                 1,
                 {{0, 0, {over16(0xFFFF, 0x8000), over16(0, 0x8000), over16(0x8000, 0x8000)}}},
                 0},
        GoodCase{"png_linear_gamma.png",
                 2,
                 1,
                 {{0, 0, {linearToSrgb(128), linearToSrgb(128), linearToSrgb(128)}},
                  {1, 0, {linearToSrgb(64), linearToSrgb(200), linearToSrgb(255)}}},
                 1},
        GoodCase{"jpeg_baseline.jpg", 32, 16, RedBlue, 12},
        GoodCase{"jpeg_progressive.jpg", 32, 16, RedBlue, 12}, GoodCase{"jpeg_cmyk.jpg", 32, 16, RedBlue, 12},
        // Turned a quarter clockwise: the left half comes on top.
        GoodCase{"jpeg_rotated.jpg", 16, 32, {{8, 8, Red}, {8, 24, Blue}}, 12},
        // The first frame and the first page only.
        GoodCase{"gif_animated.gif", 3, 2, standardProbes(), 0},
        GoodCase{"tiff_pages.tif", 3, 2, standardProbes(), 0},
        GoodCase{"webp_lossless.webp", 3, 2, standardProbes(), 0},
        // The largest of the icon's two pictures (16 x 16 green, 32 x 32 squares).
        GoodCase{"ico_sizes.ico", 32, 32, {{0, 0, Red}, {31, 0, Blue}, {0, 31, Slate}, {31, 31, White}}, 0},
        // A 2:1 view box fits 4 times the face's 483 x 514 area at 1932 x 966.
        GoodCase{"svg_viewbox.svg",
                 1932,
                 966,
                 {{5, 5, Red}, {960, 480, Red}, {972, 480, Blue}, {1926, 960, Blue}},
                 0}));

struct BadCase {
  const char* file;
  std::string error;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.file; }

class RefusesBrokenFiles : public testing::TestWithParam<BadCase> {};

// Both ways in must give the same text. `error` starts as "no error", so a broken file that loads
// without complaint fails the comparison too.
TEST_P(RefusesBrokenFiles, WithTheLoadersText) {
  const BadCase& c = GetParam();
  for (const bool fromFile : {true, false}) {
    std::string error = "no error";
    try {
      if (fromFile) {
        LoadPictureFile(fixture(c.file));
      } else {
        QFile file(fixture(c.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        DecodePicture(file.readAll());
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << (fromFile ? "from the file" : "from its bytes");
  }
}

// Compared as whole strings, so rewording a message in the loader fails these cases. Files that
// end too early expect Short, damaged ones Invalid.
const std::string Invalid = "Bitmap image is not valid";
const std::string Short = "Stream read error";
const std::string TooLarge = "Out of memory";

INSTANTIATE_TEST_SUITE_P(Formats, RefusesBrokenFiles,
                         testing::Values(BadCase{"cut_png.png", Short}, BadCase{"bad_png.png", Invalid},
                                         BadCase{"cut_jpeg.jpg", Short}, BadCase{"bad_jpeg.jpg", Invalid},
                                         BadCase{"cut_gif.gif", Short}, BadCase{"bad_gif.gif", Invalid},
                                         BadCase{"half_gif.gif", Short}, BadCase{"cut_webp.webp", Short},
                                         BadCase{"bad_webp.webp", Invalid}, BadCase{"cut_tiff.tif", Short},
                                         BadCase{"cut_ico.ico", Short}, BadCase{"bad_ico.ico", Invalid},
                                         BadCase{"cut_svg.svg", Short}, BadCase{"bad_svg.svg", Invalid},
                                         // Refused by their headers, before a pixel is decoded.
                                         BadCase{"huge_png.png", TooLarge},
                                         BadCase{"huge_jpeg.jpg", TooLarge}));

// The box is 1932 x 2056, four times the face each way. A drawing is fitted into it, then enlarged
// if a side falls below the face's 483 x 514: 1 x 100 would fit at about 21 x 2056, so its width
// is raised to 483 and its height follows to 48300. 10 x 40 fits at 514 x 2056 and stays, as 514
// is already over 483.
TEST(Drawings, KeepTheirAspectAndAtLeastAPixelForEachOfTheFaces) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const struct {
    const char* viewBox;
    QSize size;
  } cases[] = {
      {"0 0 483 514", {1932, 2056}},  // the face's own shape fills the whole box
      {"0 0 10 40", {514, 2056}},
      {"0 0 100 1", {51400, 514}},  // fitted to the box it would be 1932 x 19
      {"0 0 1 100", {483, 48300}},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(QStringLiteral("drawing.svg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">"
                              "<rect width=\"100%\" height=\"100%\" fill=\"#00ff00\"/></svg>")
                   .arg(QLatin1String(c.viewBox))
                   .toUtf8());
    // QFile buffers what is written, so the file must be closed before the loader opens it by
    // path.
    file.close();
    const TPicture picture = LoadPictureFile(path);
    EXPECT_EQ(QSize(picture.Width, picture.Height), c.size) << c.viewBox;
  }
}

// Two tests, not one: with all three loads in one test body, LeakSanitizer's
// exit check crashed in its own code, reading a plugin's thread-local block.
TEST(PictureLimits, AJpegOverTheCallersBoundIsRefusedByItsHeader) {
  // The bound counts pixels and is inclusive: 511 refuses this 32 x 16 picture, 512 lets it
  // through.
  EXPECT_THROW(LoadPictureFile(fixture("jpeg_baseline.jpg"), 32 * 16 - 1), EOutOfMemory);
  EXPECT_EQ(LoadPictureFile(fixture("jpeg_baseline.jpg"), 32 * 16).Width, 32);
}

TEST(PictureLimits, ADrawingOverTheCallersBoundIsRefusedBeforeItIsDrawn) {
  // At its natural 1932 x 966 the drawing has 1,866,312 pixels, far over the 1000 allowed.
  EXPECT_THROW(LoadPictureFile(fixture("svg_viewbox.svg"), 1000), EOutOfMemory);
}

TEST(PictureFiles, BitmapsAndNonPicturesKeepTheBitmapLoadersAnswers) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The file closes as the lambda returns, so its bytes are on disk before the path is used.
  // EXPECT_TRUE, because GoogleTest's ASSERT macros cannot be used in a function that returns a
  // value.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  // An empty file is an empty picture, as it always was.
  const TPicture empty = LoadPictureFile(write("empty.png", {}));
  EXPECT_TRUE(empty.empty());
  // "BM12" has a bitmap's signature but ends inside the header, which is a read error; the words
  // below have no signature and are an invalid picture.
  EXPECT_THROW(LoadPictureFile(write("short.png", "BM12")), EReadError);
  EXPECT_THROW(LoadPictureFile(write("text.png", QByteArray("just some words, no picture at all"))),
               EInvalidGraphic);
  try {
    LoadPictureFile(dir.filePath(QStringLiteral("missing.png")));
    FAIL() << "a missing file loaded";
  } catch (const EFOpenError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Cannot open file \"")) << e.what();
  }
  const TPicture bitmap = LoadPictureFile(QStringLiteral(TOVRELL_FIXTURES "/bitmaps/bpp24.bmp"));
  // A bitmap must give the same pixels through the general loader as through the bitmap loader
  // itself.
  EXPECT_EQ(bitmap.Pixels, LoadBitmapFile(QStringLiteral(TOVRELL_FIXTURES "/bitmaps/bpp24.bmp")).Pixels);
}

// Pictures of several megabytes take another road through the loader (memory
// of its own for the plugin to decode into); they must come out the same.
TEST(LargePictures, DecodeToTheirExactPixels) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  constexpr int width = 1500, height = 1000;
  // 1500 x 1000 at four bytes a pixel is 6,000,000 bytes, enough for the large-picture path. The
  // translucent image runs through every alpha from 0 to 255.
  QImage opaque(width, height, QImage::Format_RGB32);
  QImage translucent(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      opaque.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 251));
      translucent.setPixel(x, y, qRgba(x % 256, y % 256, 90, (x + y) % 256));
    }
  // Reducing to a palette changes colours, but the expected values are read from this reduced
  // image, so only the loader's own errors count.
  const QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  const struct {
    const char* name;
    const QImage& source;
    const char* format;
  } cases[] = {
      {"opaque.png", opaque, "PNG"},
      {"translucent.png", translucent, "PNG"},
      {"indexed.png", indexed, "PNG"},
      {"opaque.tif", opaque, "TIFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(c.source.save(path, c.format));
    const TPicture picture = LoadPictureFile(path);
    ASSERT_EQ(picture.Width, width);
    ASSERT_EQ(picture.Height, height);
    // Mismatches among the 143 x 300 sampled pixels are counted and reported once, since a check
    // per pixel could print 42,900 failures.
    int wrong = 0;
    for (int y = 0; y < height; y += 7)
      for (int x = 0; x < width; x += 5) {
        const QRgb source = c.source.pixel(x, y);
        const int a = qAlpha(source);
        // One formula serves all four cases: opaque pixels have alpha 255, for which over8 returns
        // the channel unchanged.
        const Rgb expected{over8(qRed(source), a), over8(qGreen(source), a), over8(qBlue(source), a)};
        const Rgb got = at(picture, x, y);
        if (got.r != expected.r || got.g != expected.g || got.b != expected.b) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PicturePreview, IsScaledDownToItsBoxAndNeverUp) {
  const QImage small = PreviewPictureFile(fixture("png_rgb.png"), QSize(200, 200));
  EXPECT_EQ(small.size(), QSize(3, 2));
  EXPECT_EQ(small.pixel(0, 0), qRgb(255, 0, 0));
  const QImage drawing = PreviewPictureFile(fixture("svg_viewbox.svg"), QSize(200, 200));
  EXPECT_EQ(drawing.size(), QSize(200, 100));
  const QImage photo = PreviewPictureFile(fixture("jpeg_rotated.jpg"), QSize(8, 8));
  // The photo is 16 x 32 once turned, so it fits the box at 4 x 8; scaled without the turn it
  // would be 8 x 4.
  EXPECT_EQ(photo.size(), QSize(4, 8));
  // A cut file and a missing one both yield a null image here, with no exception for the caller to
  // catch.
  EXPECT_TRUE(PreviewPictureFile(fixture("cut_png.png"), QSize(200, 200)).isNull());
  EXPECT_TRUE(PreviewPictureFile(fixture("nothing here.png"), QSize(200, 200)).isNull());
}

}  // namespace
