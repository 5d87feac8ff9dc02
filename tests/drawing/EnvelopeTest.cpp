#include "Cp1251Text.h"
#include "Envelope.h"
#include "TestFonts.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

using namespace tovrell;

namespace {

constexpr QRgb White = 0xFFFFFFFF;
constexpr QRgb Black = 0xFF000000;
constexpr std::int32_t Red = 0x000000FF;  // colour values are 0x00BBGGRR
constexpr std::int32_t Blue = 0x00FF0000;

TDocument NewDocument() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  return doc;
}

// The document's texts of blocks 1 to 9, and block 10 drawn as `memo`.
TEnvelopeTexts TextsWithMemo(const TDocument& doc, const QStringList& memo) {
  TEnvelopeTexts texts = EnvelopeTextsOf(doc.Blocks);
  texts.memo = memo;
  return texts;
}

QImage Render(const TDocument& doc, QSize size = PreviewSurfaceSize, const QStringList& memo = {}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::green);  // anything the drawing leaves out shows up
  QPainter painter(&image);
  TFont surfaceFont;
  DrawEnvelope(painter, size.width(), TextsWithMemo(doc, memo), doc, surfaceFont);
  return image;
}

// A block's font in a face the test machine certainly has.
void SetFont(TTextBlock& block, std::int32_t height, std::int32_t color, const char* face = "DejaVu Sans") {
  block.Font.Name.assign(face);
  block.Font.Height = height;
  block.Font.Size = -height * 72 / 96;  // applied last, so it decides
  block.Font.Color = color;
}

QFontMetrics MetricsOf(const TFontRecord& record, QImage& device) {
  TFont font;
  RecordToFont(record, font);
  return QFontMetrics(font.toQFont(), &device);
}

bool IsInk(QRgb pixel) { return pixel != White; }

// The leftmost and rightmost columns with ink in rows [top, bottom).
std::optional<std::pair<int, int>> InkColumns(const QImage& image, int top, int bottom, int left = 57,
                                              int right = 540) {
  std::optional<std::pair<int, int>> found;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (IsInk(image.pixel(x, y))) {
        if (!found) found = std::pair{x, x};
        found->first = std::min(found->first, x);
        found->second = std::max(found->second, x);
      }
  return found;
}

// The first and last rows with ink in rows [top, bottom) of the face.
std::optional<std::pair<int, int>> InkRows(const QImage& image, int top, int bottom) {
  std::optional<std::pair<int, int>> found;
  for (int y = top; y < bottom; ++y)
    if (InkColumns(image, y, y + 1)) {
      if (!found) found = std::pair{y, y};
      found->second = y;
    }
  return found;
}

bool RowsHaveInk(const QImage& image, int top, int bottom) {
  return InkColumns(image, top, bottom).has_value();
}

TEST(Envelope, TextXFollowsTheAlignment) {
  struct Case {
    std::int32_t align;
    int surfaceWidth, textWidth, x;
  };
  for (const Case c : {
           Case{AlignLeft, 597, 100, 57},
           Case{AlignLeft, 598, 900, 57},
           Case{AlignCenter, 597, 100, 248},
           Case{AlignCenter, 598, 100, 249},
           Case{AlignRight, 597, 100, 439},
           Case{AlignRight, 598, 100, 440},
           Case{AlignCenter, 597, 600, -1},
           Case{AlignCenter, 597, 602, -2},  // truncated towards zero
           Case{AlignRight, 597, 700, -161},
           Case{AlignCenter, 597, 0, 298},
           Case{0, 597, 100, 57},
           Case{4, 598, 100, 57},
           Case{-3, 597, 100, 57},
       }) {
    EXPECT_EQ(BlockTextX(c.align, c.surfaceWidth, c.textWidth), c.x)
        << "align " << c.align << " on " << c.surfaceWidth << " for " << c.textWidth;
  }
}

TEST(Envelope, NewDocumentShowsOnlyTheOutline) {
  const QImage image = Render(NewDocument());
  // The white fill covers the whole surface; nothing but black and white.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      ASSERT_TRUE(image.pixel(x, y) == White || image.pixel(x, y) == Black) << x << "," << y;

  // The face: four unbroken lines, corners included, and nothing inside.
  for (int x = 56; x <= 540; ++x) {
    EXPECT_EQ(image.pixel(x, 100), Black) << x;
    EXPECT_EQ(image.pixel(x, 615), Black) << x;
  }
  for (int y = 100; y <= 615; ++y) {
    EXPECT_EQ(image.pixel(56, y), Black) << y;
    EXPECT_EQ(image.pixel(540, y), Black) << y;
  }
  for (int y = 101; y < 615; ++y)
    for (int x = 57; x < 540; ++x) ASSERT_EQ(image.pixel(x, y), White) << x << "," << y;

  // The straight flap edges: three pixels on, three off, starting afresh at
  // each corner of the path.
  const auto dotted = [&](QPoint from, QPoint step, int length) {
    for (int t = 0; t < length; ++t) {
      const QPoint p = from + step * t;
      EXPECT_EQ(image.pixel(p), t % 6 < 3 ? Black : White) << "pixel " << p.x() << "," << p.y();
    }
  };
  dotted({56, 615}, {0, 1}, 484);     // left edge of the bottom flap
  dotted({56, 1099}, {1, 0}, 484);    // its bottom
  dotted({540, 1099}, {0, -1}, 484);  // its right edge, up to the face
  dotted({0, 120}, {0, 1}, 475);      // the left flap
  dotted({596, 595}, {0, -1}, 475);   // the right flap
  dotted({500, 0}, {-1, 0}, 404);     // the top flap

  // The slanted edges are dotted too: about half their rows have ink, each
  // pixel on the line between its corners.
  int inked = 0;
  for (int y = 1; y < 100; ++y) {
    const double lineX = 96 - 40.0 * y / 100;
    for (int x = 0; x < 597; ++x)
      if (x < 150 && image.pixel(x, y) == Black) {
        EXPECT_NEAR(x, lineX, 1.0) << "row " << y;
        ++inked;
      }
  }
  EXPECT_GT(inked, 40);
  EXPECT_LT(inked, 60);

  // Outside the outline, nothing.
  EXPECT_EQ(image.pixel(20, 50), White);
  EXPECT_EQ(image.pixel(580, 1000), White);
  EXPECT_EQ(image.pixel(0, 119), White);
  EXPECT_EQ(image.pixel(0, 596), White);
}

TEST(Envelope, PrintSurfaceHasTheSameOutline) {
  const QImage preview = Render(NewDocument(), PreviewSurfaceSize);
  const QImage print = Render(NewDocument(), PrintSurfaceSize);
  EXPECT_EQ(print.copy(QRect(QPoint(0, 0), PreviewSurfaceSize)), preview);
  for (int y = 0; y < 1101; ++y) EXPECT_EQ(print.pixel(597, y), White) << y;
  for (int x = 0; x < 598; ++x) EXPECT_EQ(print.pixel(x, 1100), White) << x;
}

TEST(Envelope, OutlineFollowsThePaintersTransform) {
  const QImage plain = Render(NewDocument());
  // Moved: the same pixels, shifted.
  QImage moved(PreviewSurfaceSize + QSize(10, 5), QImage::Format_RGB32);
  moved.fill(Qt::green);
  {
    QPainter painter(&moved);
    painter.translate(10, 5);
    TFont surfaceFont;
    DrawEnvelope(painter, 597, EnvelopeTextsOf(NewDocument().Blocks), NewDocument(), surfaceFont);
  }
  EXPECT_EQ(moved.copy(QRect(QPoint(10, 5), PreviewSurfaceSize)), plain);
  // Scaled: every surface pixel becomes a 2 x 2 square.
  QImage scaled(PreviewSurfaceSize * 2, QImage::Format_RGB32);
  {
    QPainter painter(&scaled);
    painter.scale(2, 2);
    TFont surfaceFont;
    DrawEnvelope(painter, 597, EnvelopeTextsOf(NewDocument().Blocks), NewDocument(), surfaceFont);
  }
  EXPECT_EQ(scaled.scaled(PreviewSurfaceSize), plain);
  EXPECT_EQ(scaled.pixel(2 * 56 + 1, 2 * 300 + 1), Black);
}

// Every black pixel of `a` with a black pixel of `b` at most `reach` pixels
// away in each direction; answers how many have none.
int PixelsWithoutNeighbour(const QImage& a, const QImage& b, int reach) {
  int lonely = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != Black) continue;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy)
        for (int dx = -reach; dx <= reach && !near; ++dx)
          near = b.valid(x + dx, y + dy) && b.pixel(x + dx, y + dy) == Black;
      if (!near) ++lonely;
    }
  return lonely;
}

// The outline drawn `scale` times as fine, then each surface pixel black
// where at least half of its device pixels are.
QImage RenderOutline(TOutlineStyle style, int scale = 1) {
  QImage fine(PrintSurfaceSize * scale, QImage::Format_RGB32);
  {
    QPainter painter(&fine);
    painter.scale(scale, scale);
    TFont surfaceFont;
    DrawEnvelope(painter, PrintSurfaceSize.width(), EnvelopeTextsOf(NewDocument().Blocks), NewDocument(), surfaceFont, QImage(), style);
  }
  QImage image(PrintSurfaceSize, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      int ink = 0;
      for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx) ink += qGray(fine.pixel(x * scale + dx, y * scale + dy)) < 128;
      image.setPixel(x, y, 2 * ink >= scale * scale ? Black : White);
    }
  return image;
}

// The sharp outline's lines, drawn four times as fine and seen at the
// surface's own pixels (96 to the inch on paper), set every pixel the pixel
// drawing sets: the same cut lines, the same dots. Where a slanted edge
// crosses between pixels the stroke may darken a neighbour as well, never
// one further away.
TEST(Envelope, TheOutlineAsLinesLiesOnThePixelOutline) {
  const QImage pixels = RenderOutline(TOutlineStyle::Pixels);
  const QImage lines = RenderOutline(TOutlineStyle::Lines, 4);
  int missing = 0, extra = 0;
  for (int y = 0; y < pixels.height(); ++y)
    for (int x = 0; x < pixels.width(); ++x) {
      missing += pixels.pixel(x, y) == Black && lines.pixel(x, y) != Black;
      extra += pixels.pixel(x, y) != Black && lines.pixel(x, y) == Black;
    }
  EXPECT_EQ(missing, 0);
  EXPECT_LT(extra, 100);
  EXPECT_EQ(PixelsWithoutNeighbour(lines, pixels, 1), 0);
  // The straight edges to the pixel, dots included.
  for (const QRect& edge : {QRect(56, 100, 485, 516), QRect(0, 120, 1, 475), QRect(56, 615, 485, 485)})
    for (int y = edge.top(); y <= edge.bottom(); ++y)
      for (int x = edge.left(); x <= edge.right(); ++x)
        if (x == edge.left() || x == edge.right() || y == edge.top() || y == edge.bottom())
          EXPECT_EQ(lines.pixel(x, y), pixels.pixel(x, y)) << x << "," << y;
}

// On a vector surface the outline is lines: no image stands for it.
TEST(Envelope, APdfPageHoldsTheOutlineAsLinesAndNoImage) {
  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    TFont surfaceFont;
    DrawEnvelope(painter, 598, EnvelopeTextsOf(NewDocument().Blocks), NewDocument(), surfaceFont);
  }
  EXPECT_FALSE(pdf.contains("/Subtype /Image"));
  // The page's drawing, which the writer compresses.
  QByteArray page;
  for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
    const qsizetype end = pdf.indexOf("endstream", at);
    const QByteArray packed = pdf.mid(at + 7, end - at - 7);
    if (packed.startsWith('\x78'))  // zlib's header; the metadata is stored as it is
      page += qUncompress(QByteArray("\x00\x10\x00\x00", 4) + packed);
  }
  EXPECT_TRUE(page.contains("[3 3 ]0  d")) << "the straight flap edges dotted";
  EXPECT_GE(page.count(" l\n"), 16) << "a line for each step of the path";
}

TEST(Envelope, FillsOnlyThePaintersClipRectangle) {
  QImage image(PreviewSurfaceSize, QImage::Format_RGB32);
  image.fill(Qt::green);
  QPainter painter(&image);
  painter.setClipRect(QRect(200, 300, 50, 40));
  TFont surfaceFont;
  DrawEnvelope(painter, 597, EnvelopeTextsOf(NewDocument().Blocks), NewDocument(), surfaceFont);
  painter.end();
  EXPECT_EQ(image.pixel(200, 300), White);
  EXPECT_EQ(image.pixel(249, 339), White);
  EXPECT_EQ(image.pixel(199, 300), QColor(Qt::green).rgb());
  EXPECT_EQ(image.pixel(250, 339), QColor(Qt::green).rgb());
  EXPECT_EQ(image.pixel(300, 100), QColor(Qt::green).rgb());  // the outline, clipped away
}

TPicture FourColourPicture() {
  // Rows top-down, blue-green-red: red, green / blue, yellow.
  TPicture picture;
  picture.Width = 2;
  picture.Height = 2;
  picture.Pixels = {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 255, 255};
  return picture;
}

TEST(Envelope, PictureFillsTheFaceExactly) {
  TDocument doc = NewDocument();
  doc.Picture = FourColourPicture();
  doc.PictureLoaded = true;
  const QImage image = Render(doc);

  const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
             yellow = qRgb(255, 255, 0);
  // Each quadrant in its colour, the split within a pixel of the middle.
  int counts[4] = {};
  for (int y = 101; y < 615; ++y)
    for (int x = 57; x < 540; ++x) {
      const QRgb p = image.pixel(x, y);
      const int quadrant = p == red ? 0 : p == green ? 1 : p == blue ? 2 : p == yellow ? 3 : -1;
      ASSERT_GE(quadrant, 0) << x << "," << y;
      const bool onRight = quadrant % 2 == 1, onBottom = quadrant >= 2;
      if (std::abs(2 * (x - 57) + 1 - 483) > 2) {
        ASSERT_EQ(onRight, x - 57 > 241) << x << "," << y;
      }
      if (std::abs(2 * (y - 101) + 1 - 514) > 2) {
        ASSERT_EQ(onBottom, y - 101 > 257) << x << "," << y;
      }
      ++counts[quadrant];
    }
  for (int n : counts) EXPECT_NEAR(n, 483 * 514 / 4, 600);
  // The face's solid lines stay around it.
  for (int x = 56; x <= 540; ++x) EXPECT_EQ(image.pixel(x, 100), Black) << x;
  for (int x = 56; x <= 540; ++x) EXPECT_EQ(image.pixel(x, 615), Black) << x;
  for (int y = 100; y <= 615; ++y) EXPECT_EQ(image.pixel(56, y), Black) << y;
  for (int y = 100; y <= 615; ++y) EXPECT_EQ(image.pixel(540, y), Black) << y;
}

TEST(Envelope, PictureOfAnySizeCoversTheWholeArea) {
  for (const QSize size : {QSize(1, 1), QSize(7, 3), QSize(600, 50), QSize(3, 900)}) {
    TDocument doc = NewDocument();
    doc.Picture.Width = size.width();
    doc.Picture.Height = size.height();
    doc.Picture.Pixels.assign(doc.Picture.byteCount(), 0x40);
    doc.PictureLoaded = true;
    const QImage image = Render(doc);
    int covered = 0;
    for (int y = 101; y < 615; ++y)
      for (int x = 57; x < 540; ++x) covered += image.pixel(x, y) == qRgb(0x40, 0x40, 0x40);
    EXPECT_EQ(covered, 483 * 514) << size.width() << "x" << size.height();
    EXPECT_EQ(image.pixel(56, 300), Black);
    EXPECT_EQ(image.pixel(300, 615), Black);
  }
}

TEST(Envelope, PictureIsDrawnOnlyWhileLoaded) {
  TDocument doc = NewDocument();
  doc.Picture = FourColourPicture();
  EXPECT_EQ(Render(doc), Render(NewDocument()));
}

TEST(Envelope, PictureAsImageSharesThePixels) {
  const TPicture picture = FourColourPicture();
  const QImage image = PictureAsImage(picture);
  EXPECT_EQ(image.constBits(), picture.Pixels.data());
  EXPECT_EQ(image.format(), QImage::Format_BGR888);
  EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 0));
  EXPECT_TRUE(PictureAsImage(TPicture{}).isNull());
}

TEST(Envelope, AlignedTextsStartWhereTheirWidthSays) {
  for (const QSize surface : {PreviewSurfaceSize, PrintSurfaceSize}) {
    for (const std::int32_t align : {AlignLeft, AlignCenter, AlignRight}) {
      TDocument doc = NewDocument();
      TTextBlock& block = doc.Blocks[5];
      SetFont(block, -20, Red);
      SetText(block, "HIHIH");
      block.Align = align;
      block.Top = 300;
      QImage image = Render(doc, surface);
      const QFontMetrics metrics = MetricsOf(block.Font, image);
      const int width = metrics.horizontalAdvance("HIHIH");
      const int x = BlockTextX(align, surface.width(), width);
      const auto ink = InkColumns(image, 300, 300 + metrics.height());
      ASSERT_TRUE(ink) << "align " << align;
      // Ink starts at x plus the first glyph's left bearing and ends inside
      // the advance.
      EXPECT_NEAR(ink->first, x + metrics.leftBearing('H'), 1)
          << "align " << align << " width " << surface.width();
      EXPECT_LE(ink->second, x + width) << "align " << align;
      EXPECT_GE(ink->second, x + width - 4) << "align " << align;
      // The text's top-left corner is at (x, Top): the capitals stand on the
      // baseline one ascent below Top.
      const auto rows = InkRows(image, 280, 360);
      ASSERT_TRUE(rows);
      EXPECT_EQ(rows->second, 300 + metrics.ascent() - 1);
      EXPECT_EQ(rows->first, 300 + metrics.ascent() - metrics.capHeight());
    }
  }
}

TEST(Envelope, WideCentredTextStartsLeftOfTheSurface) {
  TDocument doc = NewDocument();
  TTextBlock& block = doc.Blocks[2];
  SetFont(block, -40, Red);
  const std::string half(20, 'H');
  SetText(block, half + " " + half);
  block.Top = 400;
  QImage image = Render(doc);
  const QFontMetrics metrics = MetricsOf(block.Font, image);
  const int width = metrics.horizontalAdvance(QString::fromStdString(half + " " + half));
  ASSERT_GT(width, 597);
  const int x = (597 - width) / 2;
  ASSERT_LT(x, -100);
  const int bottom = 400 + metrics.height();
  // Runs over the flaps and off both sides of the surface.
  EXPECT_TRUE(InkColumns(image, 400, bottom, 0, 1));
  EXPECT_TRUE(InkColumns(image, 400, bottom, 596, 597));
  // The space between the halves shows where the text really starts.
  const int gap = x + metrics.horizontalAdvance(QString::fromStdString(half));
  EXPECT_FALSE(InkColumns(image, 400, bottom, gap + 1, gap + metrics.horizontalAdvance(' ') - 1));
  const auto before = InkColumns(image, 400, bottom, gap - 20, gap + 1);
  ASSERT_TRUE(before);
  EXPECT_NEAR(before->second, gap - 1 - metrics.rightBearing('H'), 1);
}

TEST(Envelope, MemoLinesKeepTheirRowsAndTheirOwnAlignment) {
  TDocument doc = NewDocument();
  TTextBlock& block = doc.Blocks[10];
  SetFont(block, -16, Red);
  block.Top = 320;
  const QStringList memo{"HH", "", "HHHHHHHH"};
  QImage image = Render(doc, PreviewSurfaceSize, memo);
  const QFontMetrics metrics = MetricsOf(block.Font, image);
  const int h = metrics.height();

  EXPECT_FALSE(RowsHaveInk(image, 250, 330));
  const auto first = InkColumns(image, 330, 330 + h);
  EXPECT_FALSE(RowsHaveInk(image, 330 + h, 330 + 2 * h));
  const auto third = InkColumns(image, 330 + 2 * h, 330 + 3 * h);
  EXPECT_FALSE(RowsHaveInk(image, 330 + 3 * h, 614));
  // Line i stands on its baseline at Top + 10 + i * h + ascent.
  const auto firstRows = InkRows(image, 330, 330 + h);
  const auto thirdRows = InkRows(image, 330 + 2 * h, 330 + 3 * h);
  ASSERT_TRUE(firstRows);
  ASSERT_TRUE(thirdRows);
  EXPECT_EQ(firstRows->second, 330 + metrics.ascent() - 1);
  EXPECT_EQ(thirdRows->second, 330 + 2 * h + metrics.ascent() - 1);
  ASSERT_TRUE(first);
  ASSERT_TRUE(third);
  EXPECT_NEAR(first->first,
              BlockTextX(AlignCenter, 597, metrics.horizontalAdvance("HH")) + metrics.leftBearing('H'), 1);
  EXPECT_NEAR(third->first,
              BlockTextX(AlignCenter, 597, metrics.horizontalAdvance("HHHHHHHH")) + metrics.leftBearing('H'),
              1);
  // Both centred: the middle of their ink is the surface's middle.
  EXPECT_NEAR((first->first + first->second) / 2.0, 298.5, 2);
  EXPECT_NEAR((third->first + third->second) / 2.0, 298.5, 2);
}

TEST(Envelope, MemoComesFromTheLinesGivenNotTheStoredText) {
  TDocument doc = NewDocument();
  SetFont(doc.Blocks[10], -16, Red);
  SetText(doc.Blocks[10], "HHHH");
  EXPECT_EQ(Render(doc), Render(NewDocument()));
}

TEST(Envelope, LaterBlocksAreDrawnOverEarlierOnes) {
  // Same text, font and place in two blocks: only the later one's colour shows
  // where the glyphs are solid.
  for (const bool redFirst : {true, false}) {
    TDocument doc = NewDocument();
    for (const int k : {3, 7}) {
      SetFont(doc.Blocks[k], -48, (k == 3) == redFirst ? Red : Blue);
      SetText(doc.Blocks[k], "HHH");
      doc.Blocks[k].Top = 200;
    }
    const QImage image = Render(doc);
    int red = 0, blue = 0;
    for (int y = 200; y < 260; ++y)
      for (int x = 57; x < 540; ++x) {
        red += image.pixel(x, y) == qRgb(255, 0, 0);
        blue += image.pixel(x, y) == qRgb(0, 0, 255);
      }
    EXPECT_EQ(redFirst ? red : blue, 0);
    EXPECT_GT(redFirst ? blue : red, 50);
  }
}

TEST(Envelope, DrawingAgainGivesTheSamePixels) {
  // Texts are kept between drawings once laid out; that must never show.
  TDocument doc = NewDocument();
  SetFont(doc.Blocks[1], -18, Red, "Liberation Serif");
  SetText(doc.Blocks[1], "Repeated text");
  SetFont(doc.Blocks[2], -14, Blue);
  doc.Blocks[2].Font.Underline = 1;
  SetText(doc.Blocks[2], "Repeated text");
  const QStringList memo{"Repeated text", "", "\xD0\x9F\xD1\x80\xD0\xB8"};
  const QImage first = Render(doc, PreviewSurfaceSize, memo);
  EXPECT_EQ(Render(doc, PreviewSurfaceSize, memo), first);
  EXPECT_EQ(Render(doc, PreviewSurfaceSize, memo), first);

  // The same text in another font is another drawing.
  SetFont(doc.Blocks[1], -30, Red, "Liberation Serif");
  QImage bigger = Render(doc, PreviewSurfaceSize, memo);
  const int h = MetricsOf(doc.Blocks[1].Font, bigger).height();
  const auto before = InkColumns(first, 140, 140 + h);
  const auto after = InkColumns(bigger, 140, 140 + h);
  ASSERT_TRUE(before && after);
  EXPECT_GT(after->second - after->first, before->second - before->first + 20);
}

TEST(Envelope, UnderlineAndStrikeOutAreDrawn) {
  struct Case {
    bool underline, strikeOut;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
    TDocument doc = NewDocument();
    TTextBlock& block = doc.Blocks[8];
    SetFont(block, -30, Red);
    block.Font.Underline = c.underline;
    block.Font.StrikeOut = c.strikeOut;
    SetText(block, "HH HH");
    block.Top = 400;
    QImage image = Render(doc);
    const QFontMetrics metrics = MetricsOf(block.Font, image);
    const int baseline = 400 + metrics.ascent();
    // Capitals have no descenders: only an underline inks below the baseline,
    // and only a line through the text inks the gap between the words.
    EXPECT_EQ(RowsHaveInk(image, baseline, 400 + metrics.height()), c.underline);
    const int space = BlockTextX(AlignCenter, 597, metrics.horizontalAdvance("HH HH")) +
                      metrics.horizontalAdvance("HH") + metrics.horizontalAdvance(' ') / 2;
    EXPECT_EQ(InkColumns(image, 400, baseline, space, space + 1).has_value(), c.strikeOut);
  }
}

TEST(Envelope, UnknownAlignmentDrawsLeftAligned) {
  TDocument doc = NewDocument();
  TTextBlock& block = doc.Blocks[1];
  SetFont(block, -20, Red);
  SetText(block, "HIH");
  block.Align = 9;
  block.Top = 150;
  QImage image = Render(doc);
  const QFontMetrics metrics = MetricsOf(block.Font, image);
  const auto ink = InkColumns(image, 150, 150 + metrics.height());
  ASSERT_TRUE(ink);
  EXPECT_NEAR(ink->first, 57 + metrics.leftBearing('H'), 1);
  EXPECT_EQ(doc.Blocks[1].Align, 9);
}

TEST(Envelope, AnEmptyFaceNameDrawsInTheFaceBeforeIt) {
  TDocument doc = NewDocument();
  SetFont(doc.Blocks[9], -12, Red, "Liberation Mono");
  doc.Blocks[10].Font.Name.assign("");
  QImage image(PreviewSurfaceSize, QImage::Format_RGB32);
  QPainter painter(&image);
  TFont surfaceFont;
  DrawEnvelope(painter, 597, EnvelopeTextsOf(doc.Blocks), doc, surfaceFont);
  EXPECT_EQ(surfaceFont.Name, "Liberation Mono");
  // The surface's font carries over to the next drawing too.
  doc.Blocks[1].Font.Name.assign("");
  TFontRecord seen;
  DrawEnvelope(painter, 597, EnvelopeTextsOf(doc.Blocks), doc, surfaceFont);
  FontToRecord(surfaceFont, seen);
  EXPECT_EQ(seen.Name.view(), "Liberation Mono");
}

TEST(Envelope, TopsFromTheEdgesOfTheRangeDrawNothingOnTheSurface) {
  TDocument doc = NewDocument();
  const std::int32_t tops[] = {std::numeric_limits<std::int32_t>::max(),
                               std::numeric_limits<std::int32_t>::min(), -5000, 2'000'000'000};
  for (int k = 1; k <= 4; ++k) {
    SetFont(doc.Blocks[k], -20, Red);
    SetText(doc.Blocks[k], "HHHH");
    doc.Blocks[k].Top = tops[k - 1];
  }
  doc.Blocks[10].Top = std::numeric_limits<std::int32_t>::max() - 5;
  EXPECT_EQ(Render(doc, PreviewSurfaceSize, {"one", "two", "three"}), Render(NewDocument()));
}

// Drawn once, then again on a fresh surface: a repaint draws the text from
// what the first drawing kept of it.
std::pair<QImage, QImage> DrawnTwice(const TDocument& doc, const QStringList& memo = {}) {
  QImage first = RenderEnvelope(doc, PreviewSurfaceSize, TextsWithMemo(doc, memo));
  return {first, RenderEnvelope(doc, PreviewSurfaceSize, TextsWithMemo(doc, memo))};
}

TEST(Envelope, ARepaintDrawsEveryTextWhereTheFirstPaintDid) {
  // Texts no other test draws, so each is new to this process. The test face
  // has no Cyrillic: those letters come from a taller fallback face.
  struct Case {
    const char* face;
    const char* text;  // Windows-1251
  };
  for (const Case& c : {Case{test_support::LatinOnlyFace, "Repaint \xCA\xEE\xEC\xF3 1"},
                        Case{test_support::LatinOnlyFace, "\xC0\xE4\xF0\xE5\xF1 only"},
                        Case{test_support::LatinOnlyFace, "Latin only, no fallback"},
                        Case{"DejaVu Sans", "Repaint \xCA\xEE\xEC\xF3 2"}}) {
    SCOPED_TRACE(c.text);
    TDocument doc = NewDocument();
    SetFont(doc.Blocks[3], -24, Red, c.face);
    SetText(doc.Blocks[3], c.text);
    SetFont(doc.Blocks[10], -24, Blue, c.face);
    const QStringList memo{tovrell::FromCp1251(std::string(c.text) + " memo"), "second \xE1"};
    const auto [first, again] = DrawnTwice(doc, memo);
    EXPECT_TRUE(RowsHaveInk(first, 160, 200));
    EXPECT_EQ(first, again);
  }
}

TEST(Envelope, AFallbackFaceDoesNotMoveTheLineOffTheBaseline) {
  // The same Latin letters with and without a Cyrillic letter after them
  // have their ink in the same rows.
  TDocument latin = NewDocument();
  SetFont(latin.Blocks[2], -30, Red, test_support::LatinOnlyFace);
  SetText(latin.Blocks[2], "HHH");
  SetAlign(latin.Blocks[2], AlignLeft);
  TDocument mixed = latin;
  SetText(mixed.Blocks[2], "HHH \xC6");
  // Rows with ink among the columns of "HHH".
  const auto rows = [](const QImage& image) {
    std::optional<std::pair<int, int>> found;
    for (int y = 140; y < 220; ++y)
      if (InkColumns(image, y, y + 1, 57, 110)) {
        if (!found) found = std::pair{y, y};
        found->second = y;
      }
    return found;
  };
  const auto expected = rows(RenderEnvelope(latin, PreviewSurfaceSize, EnvelopeTextsOf(latin.Blocks)));
  ASSERT_TRUE(expected);
  const auto [first, again] = DrawnTwice(mixed);
  EXPECT_EQ(rows(first), expected);
  EXPECT_EQ(rows(again), expected);
}

TEST(Envelope, ABlockInAFaceWithALongNameDrawsInThatFace) {
  // The test face is DejaVu Sans Mono under a name longer than 31 characters.
  const auto drawnIn = [](const std::string& face) {
    TDocument doc = NewDocument();
    SetFont(doc.Blocks[4], -20, Red, face.c_str());
    SetText(doc.Blocks[4], "Mono iiii WWWW");
    return RenderEnvelope(doc, PreviewSurfaceSize, EnvelopeTextsOf(doc.Blocks));
  };
  const std::string name = test_support::LongNamedFace;
  const QImage expected = drawnIn("DejaVu Sans Mono");
  EXPECT_EQ(drawnIn(name), expected);
  EXPECT_EQ(drawnIn(name.substr(0, 31)), expected);
  EXPECT_NE(drawnIn("DejaVu Sans"), expected);
}

TEST(Envelope, MemoLinesFromStoredText) {
  struct Case {
    std::string text;
    QStringList lines;
  };
  for (const Case& c : {
           Case{"", {}},
           Case{"one", {"one"}},
           Case{"one\r\ntwo", {"one", "two"}},
           Case{"one\r\n\r\nthree", {"one", "", "three"}},
           Case{"one\r\n", {"one"}},
           Case{"one\r\n\r\n", {"one", ""}},
           Case{"a\nb\rc", {"a", "b", "c"}},  // as the memo shows them
           Case{"\xCA\xEE\xEC\xF3\xA0!", {QString::fromUtf8("Кому\u00A0!")}},
       }) {
    TShortString text;
    text.assign(c.text);
    EXPECT_EQ(MemoLinesFromText(text), c.lines) << c.text;
  }
}

}  // namespace
