#pragma once
// The .tvl file: the ten 540-byte block records, the picture's width and
// height, then its pixels. Reading checks the whole file before it changes
// anything; writing replaces the target only once everything is on disk.

#include "Document.h"

#include <cstdint>
#include <filesystem>

struct TDocumentContents {
  TBlocks Blocks;
  TPicture Picture;
};

constexpr std::size_t BlockRecordsSize = 540 * BlockCount;  // 5400
constexpr std::size_t PictureOffset = BlockRecordsSize + 8; // 5408

// EInOutError::ErrorCode values besides the operating system's own numbers
// (2 file not found, 3 invalid filename, 4 too many open files, 5 access
// denied): the runtime's codes for a short file and a full disk, and this
// program's own for a file whose picture does not fit its length.
constexpr int ReadBeyondEndOfFileCode = 100;  // "Read beyond end of file"
constexpr int DiskFullCode = 101;             // "Disk full"
constexpr int InvalidPictureSizeCode = 1000;  // "Invalid picture size"
constexpr int DataAfterPictureCode = 1001;    // "Unexpected data after picture"

// Reads and checks the whole file. Throws EInOutError with the program's text.
TDocumentContents ReadDocumentFile(const std::filesystem::path& path);

// Reads `path` into doc.Blocks and doc.Picture, or throws and leaves `doc`
// exactly as it was.
void ReadDocument(const std::filesystem::path& path, TDocument& doc);

// Writes the blocks and picture. On failure throws EInOutError and leaves any
// former file at `path` untouched.
void WriteDocumentFile(const std::filesystem::path& path, const TBlocks& blocks,
                       const TPicture& picture);
