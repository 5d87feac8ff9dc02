#include "LiveFont.h"
#include "TestFonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tovrell;

namespace {

TFontRecord RecordNamed(const std::string& name) {
  TFontRecord record = DefaultFontRecord();
  record.Name.assign(name);
  return record;
}

TEST(LiveFont, SizeAndHeightAreOneValueAt96PixelsPerInch) {
  struct Case {
    std::int32_t size, height;
  };
  // Size to height rounds like MulDiv; the way back gives the same size.
  for (const Case c : {Case{8, -11}, Case{9, -12}, Case{10, -13}, Case{12, -16}, Case{72, -96}, Case{1, -1},
                       Case{0, 0}, Case{-12, 16}}) {
    TFont font;
    font.setSize(c.size);
    EXPECT_EQ(font.height(), c.height) << "size " << c.size;
    font.setHeight(c.height);
    EXPECT_EQ(font.size(), c.size) << "height " << c.height;
  }
  TFont font;
  font.setHeight(-15);  // 11.25 points
  EXPECT_EQ(font.size(), 11);
  font.setHeight(-14);  // 10.5 points, rounded away from zero
  EXPECT_EQ(font.size(), 11);
}

TEST(LiveFont, RecordToFontLetsSizeWinOverHeight) {
  TFontRecord record = DefaultFontRecord();
  record.Height = -50;
  record.Size = 12;
  TFont font;
  RecordToFont(record, font);
  EXPECT_EQ(font.size(), 12);
  EXPECT_EQ(font.height(), -16);
  EXPECT_EQ(font.toQFont().pixelSize(), 16);
}

TEST(LiveFont, RecordToFontTakesEveryField) {
  TFontRecord record = RecordNamed("Liberation Serif");
  record.Charset = 204;
  record.Color = 0x00123456;
  record.Bold = 1;
  record.Italic = 0;
  record.Underline = 7;  // any non-zero flag sets the style
  record.StrikeOut = 1;
  TFont font;
  font.Italic = true;
  RecordToFont(record, font);
  EXPECT_EQ(font.Charset, 204);
  EXPECT_EQ(font.Color, 0x00123456);
  EXPECT_EQ(font.Name, "Liberation Serif");
  EXPECT_TRUE(font.Bold);
  EXPECT_FALSE(font.Italic);
  EXPECT_TRUE(font.Underline);
  EXPECT_TRUE(font.StrikeOut);

  const QFont qfont = font.toQFont();
  EXPECT_EQ(qfont.family(), "Liberation Serif");
  EXPECT_TRUE(qfont.bold());
  EXPECT_FALSE(qfont.italic());
  EXPECT_TRUE(qfont.underline());
  EXPECT_TRUE(qfont.strikeOut());
}

TEST(LiveFont, FaceNameIsKeptWholeAndAnEmptyOneKeepsTheFace) {
  TFont font;
  font.Name = "Liberation Mono";
  RecordToFont(RecordNamed(""), font);
  EXPECT_EQ(font.Name, "Liberation Mono");

  // What the Font dialog picked goes back into the record byte for byte.
  for (const std::string& name :
       {std::string(40, 'N'), std::string(test_support::LongNamedFace), std::string(40, '\xC0')}) {
    RecordToFont(RecordNamed(name), font);
    TFontRecord record = DefaultFontRecord();
    FontToRecord(font, record);
    EXPECT_EQ(record.Name.view(), name);
  }
  EXPECT_EQ(font.Name, QString(40, QChar(0x0410)));
}

TEST(LiveFont, ALongFaceNameFindsItsFace) {
  const std::string name = test_support::LongNamedFace;
  ASSERT_GT(name.size(), 31u);
  // The face's own name, and the name cut to 31 characters as a file may
  // hold it, both draw in the face.
  for (const std::string& stored : {name, name.substr(0, 31)}) {
    TFont font;
    RecordToFont(RecordNamed(stored), font);
    EXPECT_EQ(QFontInfo(font.toQFont()).family(), QString::fromStdString(name)) << stored;
  }
  // A name that only starts like it is not cut to find it.
  TFont font;
  RecordToFont(RecordNamed(name.substr(0, 20)), font);
  EXPECT_NE(QFontInfo(font.toQFont()).family(), QString::fromStdString(name));
}

TEST(LiveFont, FontToRecordCapturesTheFontAndLeavesReservedBytes) {
  TFont font;
  font.Charset = 0;
  font.Color = 0x000000FF;
  font.setSize(14);
  font.Name = QString::fromUtf8("Шрифт");
  font.Bold = true;
  font.StrikeOut = true;

  TFontRecord record;
  record.Reserved = {7, 8, 9};
  FontToRecord(font, record);
  EXPECT_EQ(record.Charset, 0);
  EXPECT_EQ(record.Color, 0x000000FF);
  EXPECT_EQ(record.Height, -19);
  EXPECT_EQ(record.Size, 14);
  EXPECT_EQ(record.Name.view(), "\xD8\xF0\xE8\xF4\xF2");
  EXPECT_EQ(record.Bold, 1);
  EXPECT_EQ(record.Italic, 0);
  EXPECT_EQ(record.Underline, 0);
  EXPECT_EQ(record.StrikeOut, 1);
  EXPECT_EQ(record.Reserved, (std::array<std::uint8_t, 3>{7, 8, 9}));

  font.Name = QString(300, 'x');
  FontToRecord(font, record);
  EXPECT_EQ(record.Name.Length, 255);
}

TEST(LiveFont, DefaultRecordSurvivesARoundTripByteForByte) {
  const TFontRecord defaults = DefaultFontRecord();
  TFont font;
  font.Name = "Other";
  RecordToFont(defaults, font);
  TFontRecord back;
  FontToRecord(font, back);
  EXPECT_EQ(std::memcmp(&defaults, &back, sizeof back), 0);
  // A fresh live font is that same default.
  TFontRecord fresh;
  FontToRecord(TFont{}, fresh);
  EXPECT_EQ(std::memcmp(&defaults, &fresh, sizeof fresh), 0);
}

TEST(LiveFont, ColourValues) {
  struct Case {
    std::uint32_t value;
    QRgb rgb;
  };
  for (const Case c : {
           Case{0xFF000008u, 0x000000},  // window text
           Case{0x80000005u, 0xFFFFFF},  // window, by the low byte whatever the rest holds
           Case{0xFFABCD05u, 0xFFFFFF},
           Case{0xFF00000Fu, 0xF0F0F0},  // button face
           Case{0xFF000018u, 0xFFFFE1},  // tooltip background
           Case{0xFF0000FFu, 0x000000},  // no such system colour
           Case{0x000000FFu, 0xFF0000},  // 0x00BBGGRR
           Case{0x00FF0000u, 0x0000FF},
           Case{0x00123456u, 0x563412},
       }) {
    EXPECT_EQ(ColorValueToQColor(static_cast<std::int32_t>(c.value)).rgb(), 0xFF000000u | c.rgb)
        << std::hex << c.value;
  }
}

TEST(LiveFont, PixelSizeFollowsTheHeight) {
  TFont font;
  font.Name = "Liberation Sans";
  font.setHeight(-20);  // character height: the em
  EXPECT_EQ(font.toQFont().pixelSize(), 20);

  font.setHeight(30);  // cell height: ascent plus descent
  const QFontMetrics metrics(font.toQFont());
  EXPECT_NEAR(metrics.ascent() + metrics.descent(), 30, 1);
  EXPECT_LT(font.toQFont().pixelSize(), 30);

  font.setHeight(0);  // the default size
  EXPECT_EQ(font.toQFont().pixelSize(), 11);

  // A size no surface could draw, only possible from a file, stays bounded.
  font.setSize(std::numeric_limits<std::int32_t>::max());
  EXPECT_LE(font.toQFont().pixelSize(), 16384);
  EXPECT_GT(font.toQFont().pixelSize(), 0);
}

}  // namespace
