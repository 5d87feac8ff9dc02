#pragma once
// The in-memory document: ten text blocks, the picture and the two flags.
// The records keep the exact byte image that a .tvl file stores.

#include "PixelBuffer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

static_assert(std::endian::native == std::endian::little,
              "the records are the file's little-endian byte image");

#pragma pack(push, 1)

// A length byte and a fixed area of 255 single-byte (Windows-1251) characters.
// Bytes past Length carry no information but are kept, so a file read and
// written again is byte-identical.
struct TShortString {
  std::uint8_t Length = 0;
  std::array<char, 255> Chars{};

  std::string_view view() const { return {Chars.data(), Length}; }
  // Takes at most the first 255 bytes; the area beyond them is left as it was.
  void assign(std::string_view bytes);
};

struct TFontRecord {
  std::uint8_t Charset = 1;
  std::array<std::uint8_t, 3> Reserved{};
  std::int32_t Color = 0;
  std::int32_t Height = 0;
  TShortString Name;
  std::int32_t Size = 0;
  std::uint8_t Bold = 0;
  std::uint8_t Italic = 0;
  std::uint8_t Underline = 0;
  std::uint8_t StrikeOut = 0;
};

struct TTextBlock {
  std::int32_t Align = 0;
  std::int32_t Top = 0;
  TFontRecord Font;
  TShortString Text;
};

#pragma pack(pop)

static_assert(sizeof(TShortString) == 256);
static_assert(sizeof(TFontRecord) == 276);
static_assert(sizeof(TTextBlock) == 540);
static_assert(offsetof(TFontRecord, Color) == 4);
static_assert(offsetof(TFontRecord, Height) == 8);
static_assert(offsetof(TFontRecord, Name) == 12);
static_assert(offsetof(TFontRecord, Size) == 268);
static_assert(offsetof(TFontRecord, Bold) == 272);
static_assert(offsetof(TFontRecord, StrikeOut) == 275);
static_assert(offsetof(TTextBlock, Top) == 4);
static_assert(offsetof(TTextBlock, Font) == 8);
static_assert(offsetof(TTextBlock, Text) == 284);

constexpr std::int32_t AlignLeft = 1;
constexpr std::int32_t AlignCenter = 2;
constexpr std::int32_t AlignRight = 3;

// The move commands keep Top one pixel inside the face's solid lines.
constexpr std::int32_t MinTop = 101;
constexpr std::int32_t MaxTop = 614;

constexpr int BlockCount = 10;
constexpr std::size_t MaxTextLength = 255;

// The ten blocks, numbered 1 to 10 like the Tag of the controls that edit them.
class TBlocks {
 public:
  TTextBlock& operator[](int k);
  const TTextBlock& operator[](int k) const;
  std::array<TTextBlock, BlockCount>& all() { return blocks_; }
  const std::array<TTextBlock, BlockCount>& all() const { return blocks_; }

 private:
  std::array<TTextBlock, BlockCount> blocks_{};
};

// A 24-bit picture exactly as the file holds it: rows top-down, left to right,
// three bytes per pixel in the order blue, green, red, nothing between rows.
struct TPicture {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  TPixelBuffer Pixels;

  bool empty() const { return Width <= 0 || Height <= 0; }
  std::size_t byteCount() const;
};

// The one limit on a picture's size, for documents read and pictures loaded
// alike: the largest 24-bit picture a document file can hold (what a 32-bit
// program could ever have stored), a bound that keeps every size computation
// exact.
constexpr std::uint64_t MaxPictureBytes = 0x7FFFFFFF;

// True when a picture of these dimensions is within the limit; both must be
// at least 0.
constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width >= 0 && height >= 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF &&
         std::uint64_t{3} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <=
             MaxPictureBytes;
}

struct TDocument {
  TBlocks Blocks;
  TPicture Picture;
  bool PictureLoaded = false;
  bool Loading = false;
};

// The font a new document gives every block: "MS Sans Serif", 8 points
// (height -11 at 96 pixels per inch), character set 1, the window-text
// system colour, no styles, and zero in every byte no field names.
TFontRecord DefaultFontRecord();

// Ten centred, empty blocks at Top 140, 160, ... 320, each with `font`.
void InitialiseDocument(TDocument& doc, const TFontRecord& font);

// The editing commands of the window, with the bounds the move buttons keep.
void SetAlign(TTextBlock& block, std::int32_t align);
void MoveUp(TTextBlock& block);
void MoveDown(TTextBlock& block);
// Stores the first 255 bytes of `cp1251` (already in the document's code page).
void SetText(TTextBlock& block, std::string_view cp1251);

}  // namespace tovrell
