/*
 * Gives the document its defaults and its bounded edits, working directly on the packed records
 * that are also the file's byte image.
 */
#include "Document.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tovrell {

void TShortString::assign(std::string_view bytes) {
  const std::size_t n = std::min(bytes.size(), Chars.size());
  std::memcpy(Chars.data(), bytes.data(), n);
  // The count is at most 255, so it fits the length byte.
  Length = static_cast<std::uint8_t>(n);
}

TTextBlock& TBlocks::operator[](int k) {
  if (k < 1 || k > BlockCount) throw std::out_of_range("block number out of range");
  return blocks_[static_cast<std::size_t>(k - 1)];
}

// The non-const operator only looks the block up, so borrowing it keeps the bounds check in one
// place.
const TTextBlock& TBlocks::operator[](int k) const { return const_cast<TBlocks&>(*this)[k]; }

std::size_t TPicture::byteCount() const {
  // Negative sizes must leave here, since the casts below would turn them into huge values. A 10
  // by 4 picture gives 120.
  if (empty()) return 0;
  return std::size_t{3} * static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
}

TFontRecord DefaultFontRecord() {
  TFontRecord font;
  font.Charset = 1;
  font.Color = static_cast<std::int32_t>(0xFF000008u);
  font.Height = -11;
  font.Name.assign("MS Sans Serif");
  font.Size = 8;
  return font;
}

void InitialiseDocument(TDocument& doc, const TFontRecord& font) {
  for (int k = 1; k <= BlockCount; ++k) {
    TTextBlock& block = doc.Blocks[k];
    block.Align = AlignCenter;
    block.Top = 120 + 20 * k;
    block.Font = font;
  }
}

void SetAlign(TTextBlock& block, std::int32_t align) { block.Align = align; }

void MoveUp(TTextBlock& block) {
  // A Top already below MinTop is left alone, and MoveDown can still bring it back.
  if (block.Top > MinTop) --block.Top;
}

void MoveDown(TTextBlock& block) {
  if (block.Top < MaxTop) ++block.Top;
}

void SetText(TTextBlock& block, std::string_view cp1251) { block.Text.assign(cp1251); }

}  // namespace tovrell
