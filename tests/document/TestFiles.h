#pragma once
// Files and folders for the document tests.

#include "Document.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>
#include <sys/stat.h>

using TBytes = std::vector<std::uint8_t>;

inline TBytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const TBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(TOVRELL_FIXTURES) / name;
}

// A fresh folder under /tmp that any user may enter and read, so a helper run
// as an unprivileged user reaches the files the test puts there.
class TTempDir {
public:
  TTempDir() {
    std::string pattern = "/tmp/tovrell-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    chmod(path_.c_str(), 0755);
  }
  ~TTempDir() {
    std::error_code ec;
    // Folders made read-only by a test must be writable again to be emptied.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

  // Names of everything in the folder, sorted.
  std::vector<std::string> list() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

private:
  std::filesystem::path path_;
};

// Everything a document holds, as bytes, to show that a failed read changed nothing.
inline TBytes Snapshot(const TDocument& doc) {
  TBytes bytes(sizeof(doc.Blocks.all()));
  std::memcpy(bytes.data(), doc.Blocks.all().data(), bytes.size());
  const std::int32_t tail[] = {doc.Picture.Width, doc.Picture.Height, doc.PictureLoaded,
                               doc.Loading};
  const auto* t = reinterpret_cast<const std::uint8_t*>(tail);
  bytes.insert(bytes.end(), t, t + sizeof tail);
  bytes.insert(bytes.end(), doc.Picture.Pixels.begin(), doc.Picture.Pixels.end());
  return bytes;
}
