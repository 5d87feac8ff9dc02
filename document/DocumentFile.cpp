#include "DocumentFile.h"

#include "Errors.h"
#include "FileWriter.h"
#include "OsFile.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>

namespace tovrell {

namespace fs = std::filesystem;

namespace {

// A stream's pixels are read in slices of this size, so its buffer grows
// only as bytes come.
constexpr std::size_t ReadSlice = std::size_t{1} << 18;

// Reads the picture's `total` bytes straight into `pixels` and returns how
// many arrived. A file on disk has already shown that it holds them, so their
// memory is taken at once and filled by one read.
std::size_t ReadPixels(tovrell::TOsFile& file, TPixelBuffer& pixels, std::size_t total, bool lengthChecked) {
  try {
    if (lengthChecked) {
      pixels.resize(total);
      pixels.resize(file.read(pixels.data(), total));
      return pixels.size();
    }
    while (pixels.size() < total) {
      const std::size_t at = pixels.size();
      const std::size_t slice = std::min(ReadSlice, total - at);
      pixels.resize(at + slice);
      const std::size_t got = file.read(pixels.data() + at, slice);
      if (got != slice) {
        pixels.resize(at + got);
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  return pixels.size();
}

}  // namespace

TDocumentContents ReadDocumentFile(const fs::path& path) {
  tovrell::TOsFile file = tovrell::TOsFile::OpenForReading(path);
  return ReadDocumentFile(file);
}

std::optional<std::uint64_t> ReadCheckedHead(tovrell::TOsFile& file, TDocumentHead& head) {
  const std::optional<std::uint64_t> length = file.diskSize();
  tovrell::THeadBytes headBytes;
  const std::size_t headLength = file.read(headBytes.data(), headBytes.size());
  head = tovrell::DecodeDocumentHead(std::span(headBytes.data(), headLength));
  if (length) tovrell::CheckDocumentLength(*length, head);
  return length;
}

namespace {

// Checks the length of a stream that has given `read` bytes so far against
// its head: only the bytes beyond what the head claims are looked at.
void CheckStreamLength(tovrell::TOsFile& file, std::uint64_t read, const TDocumentHead& head) {
  std::uint8_t extra = 0;
  if (read == PictureOffset + head.pictureBytes()) read += file.read(&extra, 1);
  tovrell::CheckDocumentLength(read, head);
}

}  // namespace

TDocumentContents ReadDocumentFile(tovrell::TOsFile& file) {
  TDocumentHead head;
  const std::optional<std::uint64_t> length = ReadCheckedHead(file, head);
  TDocumentContents contents{head.Blocks, {head.Width, head.Height, {}}};
  const std::uint64_t read =
      PictureOffset + ReadPixels(file, contents.Picture.Pixels, head.pictureBytes(), length.has_value());
  // Files that are not on disk are only known to be too long once read.
  CheckStreamLength(file, read, head);
  file.close();
  return contents;
}

TDocumentHead ReadDocumentHead(const fs::path& path) {
  tovrell::TOsFile file = tovrell::TOsFile::OpenForReading(path);
  return ReadDocumentHead(file);
}

TDocumentHead ReadDocumentHead(tovrell::TOsFile& file) {
  TDocumentHead head;
  if (ReadCheckedHead(file, head)) {
    file.close();
    return head;
  }
  // A stream is read through to find its length, a slice at a time.
  std::vector<std::uint8_t> slice(ReadSlice);
  std::uint64_t read = PictureOffset;
  for (std::uint64_t left = head.pictureBytes(); left > 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, slice.size()));
    const std::size_t got = file.read(slice.data(), want);
    read += got;
    left -= got;
    if (got != want) break;
  }
  CheckStreamLength(file, read, head);
  file.close();
  return head;
}

void ReadDocument(const fs::path& path, TDocument& doc) {
  TDocumentContents contents = ReadDocumentFile(path);
  // Nothing below can fail, so the document changes completely or not at all.
  doc.Blocks = contents.Blocks;
  doc.Picture = std::move(contents.Picture);
}

namespace {

template <class Write>
void WriteDocumentBytes(const TBlocks& blocks, const TPicture& picture, Write write) {
  const tovrell::THeadBytes head = tovrell::EncodeDocumentHead(blocks, picture);
  const std::span<const std::uint8_t> parts[] = {head, picture.Pixels};
  write(std::span<const std::span<const std::uint8_t>>(parts));
}

}  // namespace

void WriteDocumentFile(const fs::path& path, const TBlocks& blocks, const TPicture& picture) {
  WriteDocumentBytes(blocks, picture, [&](auto parts) { tovrell::WriteFileAtomically(path, parts); });
}

void WriteDocumentFile(tovrell::TOsFile& file, const TBlocks& blocks, const TPicture& picture) {
  WriteDocumentBytes(blocks, picture, [&](auto parts) { tovrell::WriteOpenFile(file, parts); });
}

}  // namespace tovrell
