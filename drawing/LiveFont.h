#pragma once
// A live font as a drawing surface holds it, with the fields a TFontRecord
// stores. Sizes turn into pixels at a fixed 96 pixels per inch on every
// surface, so a document looks the same on any screen and in print.

#include "Document.h"

#include <QColor>
#include <QFont>
#include <QString>

namespace tovrell {

constexpr int FontPixelsPerInch = 96;

class TFont {
 public:
  std::uint8_t Charset = 1;  // kept for the record; Qt has no use for it
  std::int32_t Color = static_cast<std::int32_t>(0xFF000008u);
  QString Name = QStringLiteral("MS Sans Serif");
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;

  std::int32_t height() const { return height_; }
  std::int32_t size() const { return size_; }
  // Height and Size are two views of one value: setting one sets the other.
  void setHeight(std::int32_t height);
  void setSize(std::int32_t points);

  QFont toQFont() const;
  QColor color() const;

 private:
  std::int32_t height_ = -11;
  std::int32_t size_ = 8;
};

// A colour value: negative is a Windows system colour by its low byte,
// anything else 0x00BBGGRR.
QColor ColorValueToQColor(std::int32_t value);
// The colour value of a colour given by its red, green and blue (0 to 255).
std::int32_t ColorValueOf(int red, int green, int blue);

void RecordToFont(const TFontRecord& record, TFont& font);
void FontToRecord(const TFont& font, TFontRecord& record);

}  // namespace tovrell
