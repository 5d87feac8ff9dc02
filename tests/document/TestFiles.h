#pragma once
// Files and folders for the document tests.

#include "Document.h"

#include "FileHelpers.h"

#include <cstdint>
#include <cstring>
#include <filesystem>

using namespace tovrell;

inline std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(TOVRELL_FIXTURES) / name;
}

// Everything a document holds, as bytes, to show that a failed read changed nothing.
inline TBytes Snapshot(const TDocument& doc) {
  TBytes bytes(sizeof(doc.Blocks.all()));
  std::memcpy(bytes.data(), doc.Blocks.all().data(), bytes.size());
  const std::int32_t tail[] = {doc.Picture.Width, doc.Picture.Height, doc.PictureLoaded, doc.Loading};
  const auto* t = reinterpret_cast<const std::uint8_t*>(tail);
  bytes.insert(bytes.end(), t, t + sizeof tail);
  bytes.insert(bytes.end(), doc.Picture.Pixels.begin(), doc.Picture.Pixels.end());
  return bytes;
}
