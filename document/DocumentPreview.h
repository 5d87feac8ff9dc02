#pragma once
// A document read for a small picture of it (a file manager's thumbnail):
// everything but the picture as the file holds it, and the picture cut down
// while it is read, so neither time nor memory grows with a picture that the
// small picture could never show.

#include "DocumentCodec.h"

#include <filesystem>

namespace tovrell {

// Reads the document at `path`, keeping of its picture at most `maxWidth` ×
// `maxHeight` pixels: each kept pixel is the one nearest the middle of the
// part of the picture it stands for. Only the kept pixels are held. The file
// gets every check ReadDocumentFile makes, with the same errors; anything but
// a file on disk (a pipe, a device) is refused as "File access denied", so a
// reader never waits for bytes that may not come.
TDocumentContents ReadDocumentScaledDown(const std::filesystem::path& path, int maxWidth, int maxHeight);

}  // namespace tovrell
