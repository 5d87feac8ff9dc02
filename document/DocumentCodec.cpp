/*
 * Turns a document's bytes into records and back by copying memory, which works because the packed
 * records match the stored layout. Decoding checks that the head is complete, then the picture's
 * size, then the total length, and copies the pixels last. Encoding yields only the head; the
 * pixels are to follow it unchanged.
 */
#include "DocumentCodec.h"

#include "Errors.h"

#include <cstring>
#include <stdexcept>

namespace tovrell {

namespace {

// Copying avoids reading an int32 through a pointer that may not be aligned for it.
std::int32_t Int32At(const std::uint8_t* bytes) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

std::size_t TDocumentHead::pictureBytes() const {
  // The sizes must already have passed PictureSizeAllowed, because a negative one would wrap in
  // the cast.
  return 3 * static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
}

TDocumentHead DecodeDocumentHead(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < PictureOffset) throw EInOutError(TIoError::ReadBeyondEndOfFile);
  TDocumentHead head;
  head.Width = Int32At(bytes.data() + BlockRecordsSize);
  head.Height = Int32At(bytes.data() + BlockRecordsSize + 4);
  if (!PictureSizeAllowed(head.Width, head.Height)) throw EInOutError(TIoError::InvalidPictureSize);
  static_assert(sizeof(head.Blocks.all()) == BlockRecordsSize);
  std::memcpy(head.Blocks.all().data(), bytes.data(), BlockRecordsSize);
  return head;
}

void CheckDocumentLength(std::uint64_t length, const TDocumentHead& head) {
  // A 2 by 2 picture needs 5408 + 12 = 5420 bytes, and any other length is refused.
  const std::uint64_t expected = PictureOffset + std::uint64_t{head.pictureBytes()};
  if (length < expected) throw EInOutError(TIoError::ReadBeyondEndOfFile);
  if (length > expected) throw EInOutError(TIoError::DataAfterPicture);
}

TDocumentContents DecodeDocument(std::span<const std::uint8_t> bytes) {
  const TDocumentHead head = DecodeDocumentHead(bytes);
  CheckDocumentLength(bytes.size(), head);
  TDocumentContents contents{head.Blocks, {head.Width, head.Height, {}}};
  // The length check has shown that exactly the picture remains, so everything from the offset on
  // is taken.
  contents.Picture.Pixels.assign(bytes.begin() + PictureOffset, bytes.end());
  return contents;
}

THeadBytes EncodeDocumentHead(const TBlocks& blocks, const TPicture& picture) {
  // The signs need their own test: byteCount answers 0 for a negative size, which an empty pixel
  // buffer would match.
  if (picture.Width < 0 || picture.Height < 0 || picture.Pixels.size() != picture.byteCount())
    throw std::invalid_argument("the picture's pixels do not match its dimensions");
  if (!PictureSizeAllowed(picture.Width, picture.Height)) throw EInOutError(TIoError::InvalidPictureSize);
  THeadBytes head;
  std::memcpy(head.data(), blocks.all().data(), BlockRecordsSize);
  std::memcpy(head.data() + BlockRecordsSize, &picture.Width, 4);
  std::memcpy(head.data() + BlockRecordsSize + 4, &picture.Height, 4);
  return head;
}

}  // namespace tovrell
