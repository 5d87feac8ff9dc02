#include "LiveFont.h"

#include "Cp1251Text.h"
#include "MulDiv.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tovrell {

namespace {

std::int32_t Negate(std::int32_t v) {
  return v == std::numeric_limits<std::int32_t>::min() ? std::numeric_limits<std::int32_t>::max() : -v;
}

// Face names were once held in 31 characters, so a file may hold a long
// face's name cut to that length.
constexpr int CutFaceNameLength = 31;

// The installed family a face name stands for: the family of that name, or
// the one a name cut to 31 characters was cut from. Anything else is left
// to the font matcher's substitution.
QString ResolvedFamily(const QString& name) {
  if (name.size() < CutFaceNameLength || QFontDatabase::hasFamily(name)) return name;
  const QString start = name.left(CutFaceNameLength);
  for (const QString& family : QFontDatabase::families())
    if (family.size() > CutFaceNameLength && family.startsWith(start, Qt::CaseInsensitive)) return family;
  return name;
}

// A height of 0 asks for the platform's default size; ours is the default
// font's 11 pixels. Huge heights from a file are bounded so a block can never
// ask the rasteriser for an absurd glyph size.
constexpr int DefaultPixelSize = 11;
constexpr int MaxPixelSize = 16384;

// The standard default values of the Windows system colours, 0x00RRGGBB,
// indexed by COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30). Unknown indices are
// black, as GetSysColor answers for them.
constexpr std::array<QRgb, 31> SystemColors{
    0xC8C8C8,  // 0 scroll bar
    0x000000,  // 1 desktop background
    0x99B4D1,  // 2 active caption
    0xBFCDDB,  // 3 inactive caption
    0xF0F0F0,  // 4 menu
    0xFFFFFF,  // 5 window
    0x646464,  // 6 window frame
    0x000000,  // 7 menu text
    0x000000,  // 8 window text
    0x000000,  // 9 caption text
    0xB4B4B4,  // 10 active border
    0xF4F7FC,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0x0078D7,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xFFFFE1,  // 24 tooltip background
    0x000000,  // 25 (unused)
    0x0066CC,  // 26 hot-tracked item
    0xB9D1EA,  // 27 active caption gradient
    0xD7E4F2,  // 28 inactive caption gradient
    0x3399FF,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

}  // namespace

void TFont::setHeight(std::int32_t height) {
  height_ = height;
  size_ = Negate(tovrell::MulDivRounded(height, 72, FontPixelsPerInch));
}

void TFont::setSize(std::int32_t points) {
  size_ = points;
  height_ = Negate(tovrell::MulDivRounded(points, FontPixelsPerInch, 72));
}

QFont TFont::toQFont() const {
  QFont font(ResolvedFamily(Name));
  font.setBold(Bold);
  font.setItalic(Italic);
  font.setUnderline(Underline);
  font.setStrikeOut(StrikeOut);
  // Widths are sums of advances, as the text is measured for alignment.
  font.setKerning(false);

  int pixels = DefaultPixelSize;
  if (height_ < 0) {
    // A negative height is the character (em) height.
    pixels = static_cast<int>(std::min<std::int64_t>(-std::int64_t{height_}, MaxPixelSize));
  } else if (height_ > 0) {
    // A positive height is the cell height, ascent plus descent: scale the em
    // size so the face's cell comes out at that height.
    const int cell = std::min<std::int32_t>(height_, MaxPixelSize);
    font.setPixelSize(cell);
    const QFontMetricsF metrics(font);
    const qreal measured = metrics.ascent() + metrics.descent();
    pixels = measured > 0 ? static_cast<int>(std::lround(cell * cell / measured)) : cell;
    pixels = std::clamp(pixels, 1, MaxPixelSize);
  }
  font.setPixelSize(pixels);
  return font;
}

QColor TFont::color() const { return ColorValueToQColor(Color); }

QColor ColorValueToQColor(std::int32_t value) {
  if (value < 0) {
    const auto index = static_cast<std::size_t>(value & 0xFF);
    return QColor::fromRgb(index < SystemColors.size() ? SystemColors[index] : 0x000000);
  }
  const auto v = static_cast<std::uint32_t>(value);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

std::int32_t ColorValueOf(int red, int green, int blue) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(blue & 0xFF) << 16) |
                                   (static_cast<std::uint32_t>(green & 0xFF) << 8) |
                                   static_cast<std::uint32_t>(red & 0xFF));
}

void RecordToFont(const TFontRecord& record, TFont& font) {
  font.Charset = record.Charset;
  font.Color = record.Color;
  font.setHeight(record.Height);
  // The whole name, so that what the Font dialog picked is what is drawn
  // and goes back into the record unchanged.
  if (record.Name.Length > 0) font.Name = tovrell::FromCp1251(record.Name);
  font.setSize(record.Size);
  font.Bold = record.Bold != 0;
  font.Italic = record.Italic != 0;
  font.Underline = record.Underline != 0;
  font.StrikeOut = record.StrikeOut != 0;
}

void FontToRecord(const TFont& font, TFontRecord& record) {
  record.Charset = font.Charset;
  record.Color = font.Color;
  record.Height = font.height();
  record.Name.assign(tovrell::ToCp1251(font.Name));
  record.Size = font.size();
  record.Bold = font.Bold ? 1 : 0;
  record.Italic = font.Italic ? 1 : 0;
  record.Underline = font.Underline ? 1 : 0;
  record.StrikeOut = font.StrikeOut ? 1 : 0;
}

}  // namespace tovrell
