// The document file on Windows: the same format and texts through the Win32
// calls, checked on real files (run under Wine when cross-compiled).

#include "DocumentFile.h"
#include "Errors.h"
#include "FileHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
    return "ok";
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode) + " " + e.what();
  }
}

TDocument RedBlueDocument() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  doc.Picture.Width = 2;
  doc.Picture.Height = 1;
  doc.Picture.Pixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  return doc;
}

TEST(DocumentFileWindows, WritesReadsAndReplaces) {
  TTempDir dir;
  const TDocument doc = RedBlueDocument();
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, doc.Picture);
  const TBytes bytes = ReadBytes(dir / "a.tvl");
  ASSERT_EQ(bytes.size(), 5414u);
  EXPECT_EQ(TBytes(bytes.end() - 6, bytes.end()), doc.Picture.Pixels);

  TDocument other;
  ReadDocument(dir / "a.tvl", other);
  EXPECT_EQ(other.Picture.Width, 2);
  EXPECT_EQ(std::memcmp(other.Blocks.all().data(), doc.Blocks.all().data(), BlockRecordsSize), 0);

  WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{});
  EXPECT_EQ(ReadBytes(dir / "a.tvl").size(), 5408u);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"a.tvl"});
}

TEST(DocumentFileWindows, ErrorTexts) {
  TTempDir dir;
  const TDocument doc = RedBlueDocument();
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, doc.Picture);
  {
    std::ofstream(dir / "short.tvl", std::ios::binary) << "abc";
  }
  const auto read = [](const fs::path& path) { return ErrorOf([&] { ReadDocumentFile(path); }); };
  const auto write = [&](const fs::path& path) {
    return ErrorOf([&] { WriteDocumentFile(path, doc.Blocks, doc.Picture); });
  };
  EXPECT_EQ(read(dir / "missing.tvl"), "2 File not found");
  EXPECT_EQ(read(dir / "no-folder" / "x.tvl"), "3 Invalid filename");
  EXPECT_EQ(write(dir / "no-folder" / "x.tvl"), "3 Invalid filename");
  EXPECT_EQ(read(dir / "short.tvl"), "100 Read beyond end of file");
  fs::create_directory(dir / "folder.tvl");
  EXPECT_EQ(read(dir / "folder.tvl"), "5 File access denied");
  EXPECT_EQ(write(dir / "folder.tvl"), "5 File access denied");

  // The read-only attribute stops a save but not a read.
  ASSERT_TRUE(SetFileAttributesW((dir / "a.tvl").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(read(dir / "a.tvl"), "ok");
  const TBytes before = ReadBytes(dir / "a.tvl");
  const auto emptyPicture = [&] { WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{}); };
  EXPECT_EQ(ErrorOf(emptyPicture), "5 File access denied");
  EXPECT_EQ(ReadBytes(dir / "a.tvl"), before);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.tvl", "folder.tvl", "short.tvl"}));
}

}  // namespace
