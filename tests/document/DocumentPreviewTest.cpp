// The document read for a thumbnail: the picture cut down while it is read,
// everything else as the file holds it, and every fault of the full reader.

#include "DocumentFile.h"
#include "DocumentPreview.h"
#include "Errors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <sys/stat.h>

using namespace tovrell;

namespace fs = std::filesystem;

namespace {

// A picture whose every pixel tells where it is: blue is the column, green
// the row, red both.
TPicture TellingPicture(std::int32_t width, std::int32_t height) {
  TPicture picture{width, height, {}};
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      picture.Pixels.insert(picture.Pixels.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                   static_cast<std::uint8_t>(x * 16 + y)});
  return picture;
}

fs::path WriteDocument(const TTempDir& dir, const TPicture& picture) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  SetText(doc.Blocks[3], "kept");
  const fs::path path = dir / "doc.tvl";
  WriteDocumentFile(path, doc.Blocks, picture);
  return path;
}

std::string ErrorOf(const fs::path& path, bool scaledDown) {
  try {
    if (scaledDown)
      tovrell::ReadDocumentScaledDown(path, 4, 4);
    else
      ReadDocumentFile(path);
    return "ok";
  } catch (const EInOutError& e) {
    return e.what();
  }
}

}  // namespace

TEST(DocumentPreview, KeepsTheNearestPixelOfEachPartAndNoMore) {
  struct Case {
    std::int32_t width, height;
    int maxWidth, maxHeight;
    std::vector<int> columns, rows;  // of the picture, kept in this order
  };
  for (const Case& c : {
           Case{3, 2, 10, 10, {0, 1, 2}, {0, 1}},            // small enough: all of it
           Case{8, 6, 4, 3, {1, 3, 5, 7}, {1, 3, 5}},        // every second pixel, from the middle
           Case{9, 1, 3, 5, {1, 4, 7}, {0}},                 // thirds
           Case{7, 7, 2, 7, {1, 5}, {0, 1, 2, 3, 4, 5, 6}},  // one side only
           Case{200, 3, 1, 1, {100}, {1}},                   // one pixel: the middle one
       }) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const TTempDir dir;
    const TPicture full = TellingPicture(c.width, c.height);
    const TDocumentContents read =
        tovrell::ReadDocumentScaledDown(WriteDocument(dir, full), c.maxWidth, c.maxHeight);
    ASSERT_EQ(read.Picture.Width, static_cast<std::int32_t>(c.columns.size()));
    ASSERT_EQ(read.Picture.Height, static_cast<std::int32_t>(c.rows.size()));
    ASSERT_EQ(read.Picture.Pixels.size(), read.Picture.byteCount());
    std::vector<std::uint8_t> expected;
    for (const int y : c.rows)
      for (const int x : c.columns) {
        const auto at = full.Pixels.begin() + 3 * (y * c.width + x);
        expected.insert(expected.end(), at, at + 3);
      }
    EXPECT_EQ(read.Picture.Pixels, expected);
    EXPECT_EQ(read.Blocks[3].Text.view(), "kept");
  }
}

TEST(DocumentPreview, ADocumentWithoutPictureHasNone) {
  const TTempDir dir;
  const TDocumentContents read = tovrell::ReadDocumentScaledDown(WriteDocument(dir, {}), 4, 4);
  EXPECT_TRUE(read.Picture.empty());
  EXPECT_TRUE(read.Picture.Pixels.empty());
}

// A picture larger than the whole test machine would want to hold, in a sparse
// file: only the kept pixels are ever held.
TEST(DocumentPreview, AHugePictureCostsOnlyWhatIsKept) {
  const TTempDir dir;
  TBytes head = ReadBytes(WriteDocument(dir, {}));
  const std::int32_t side = 8000;  // 192 MB of pixels
  for (int i = 0; i < 8; ++i)
    head[BlockRecordsSize + i] = static_cast<std::uint8_t>((side >> (8 * (i % 4))) & 0xFF);
  WriteBytes(dir / "huge.tvl", head);
  fs::resize_file(dir / "huge.tvl", PictureOffset + std::uint64_t{3} * side * side);
  const TDocumentContents read = tovrell::ReadDocumentScaledDown(dir / "huge.tvl", 483, 514);
  EXPECT_EQ(read.Picture.Width, 483);
  EXPECT_EQ(read.Picture.Height, 514);
  EXPECT_EQ(read.Picture.Pixels.capacity(), read.Picture.byteCount());
}

TEST(DocumentPreview, RefusesWhatTheReaderRefusesWithItsWords) {
  const TTempDir dir;
  const TBytes good = ReadBytes(WriteDocument(dir, TellingPicture(5, 5)));
  const auto variant = [&](const char* name, TBytes bytes) {
    WriteBytes(dir / name, bytes);
    return dir / name;
  };
  TBytes longer = good;
  longer.push_back(0);
  TBytes negative = good;
  negative[BlockRecordsSize + 3] = 0x80;
  for (const fs::path& path : {
           dir / "missing.tvl",
           variant("empty.tvl", {}),
           variant("head-only.tvl", TBytes(good.begin(), good.begin() + PictureOffset)),
           variant("short.tvl", TBytes(good.begin(), good.end() - 1)),
           variant("longer.tvl", longer),
           variant("negative.tvl", negative),
           dir.path(),
       }) {
    SCOPED_TRACE(path.filename().string());
    const std::string error = ErrorOf(path, true);
    EXPECT_NE(error, "ok");
    EXPECT_EQ(error, ErrorOf(path, false));
  }
}

// A pipe would keep a reader waiting for a writer that never comes; the file
// manager's thumbnailer must end instead.
TEST(DocumentPreview, APipeIsRefusedWithoutWaiting) {
  const TTempDir dir;
  const fs::path pipe = dir / "pipe.tvl";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  auto reading = std::async(std::launch::async, [&] { return ErrorOf(pipe, true); });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "waits on the pipe";
  EXPECT_EQ(reading.get(), "File access denied");
}
