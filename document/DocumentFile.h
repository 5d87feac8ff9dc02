#pragma once
// The .tvl file: reading checks the whole file before it changes anything;
// writing replaces the target only once everything is on disk. The bytes
// themselves are the codec's business (DocumentCodec.h).

#include "Document.h"
#include "DocumentCodec.h"
#include "OsFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace tovrell {

// Reads and checks the whole file. Throws EInOutError with the program's
// text, EOutOfMemory when the picture's memory cannot be had.
TDocumentContents ReadDocumentFile(const std::filesystem::path& path);
// The same from a file that is already open (standard input, say), read to its end.
TDocumentContents ReadDocumentFile(tovrell::TOsFile& file);

// The blocks and the picture's size, with every check ReadDocumentFile
// makes, but without the pixels: a file on disk is not read past its head.
TDocumentHead ReadDocumentHead(const std::filesystem::path& path);
TDocumentHead ReadDocumentHead(tovrell::TOsFile& file);

// Reads the head from the start of `file` and, for a file on disk, checks
// the file's length against it before anything else is read or allocated, so
// a short file never costs the memory its head claims. Answers the length
// when the file system knows it.
std::optional<std::uint64_t> ReadCheckedHead(tovrell::TOsFile& file, TDocumentHead& head);

// Reads `path` into doc.Blocks and doc.Picture, or throws and leaves `doc`
// exactly as it was.
void ReadDocument(const std::filesystem::path& path, TDocument& doc);

// Writes the blocks and picture. On failure throws EInOutError and leaves any
// former file at `path` untouched.
void WriteDocumentFile(const std::filesystem::path& path, const TBlocks& blocks, const TPicture& picture);
// The same to a file that is already open (standard output, say), as it stands.
void WriteDocumentFile(tovrell::TOsFile& file, const TBlocks& blocks, const TPicture& picture);

}  // namespace tovrell
