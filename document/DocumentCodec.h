#pragma once
// The .tvl format on bytes, apart from any file: the ten 540-byte block
// records, the picture's width and height (little-endian, signed 32 bits),
// then its pixels. Every check of a document's bytes lives here, so the file
// reader, the tests and the fuzzers see the same faults.

#include "Document.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace tovrell {

struct TDocumentContents {
  TBlocks Blocks;
  TPicture Picture;
};

constexpr std::size_t BlockRecordsSize = 540 * BlockCount;   // 5400
constexpr std::size_t PictureOffset = BlockRecordsSize + 8;  // 5408

// Everything before the pixels.
struct TDocumentHead {
  TBlocks Blocks;
  std::int32_t Width = 0;
  std::int32_t Height = 0;

  // Within MaxPictureBytes, so it fits a size_t everywhere.
  std::size_t pictureBytes() const;
};

using THeadBytes = std::array<std::uint8_t, PictureOffset>;

// Decodes the head from the first PictureOffset bytes of `bytes`. Throws
// EInOutError: "Read beyond end of file" when they are fewer, "Invalid
// picture size" for a negative size or one over the picture-size limit.
TDocumentHead DecodeDocumentHead(std::span<const std::uint8_t> bytes);

// Checks that a document of `length` bytes holds exactly the picture its
// head claims: "Read beyond end of file" or "Unexpected data after picture".
void CheckDocumentLength(std::uint64_t length, const TDocumentHead& head);

// A whole document from its bytes, with every check above.
TDocumentContents DecodeDocument(std::span<const std::uint8_t> bytes);

// The head of a document holding `blocks` and `picture`. Throws
// std::invalid_argument when the pixels do not match the picture's
// dimensions, EInOutError "Invalid picture size" when it is over the limit.
THeadBytes EncodeDocumentHead(const TBlocks& blocks, const TPicture& picture);

}  // namespace tovrell
