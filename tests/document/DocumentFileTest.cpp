/*
 * Writes documents to temporary files, reads them back and compares bytes, fields and error texts
 * with a fixed layout. That layout is ten block records of 540 bytes, then width and height as
 * four-byte integers, then three bytes a pixel. Expected files are built by hand or taken from a
 * fixture, so reader and writer are not merely checked against each other. One table of damaged
 * files serves the tests of files on disk, bytes in memory and pipes, which must all report the
 * same faults. Folder listings after a save show that no temporary file stays behind.
 */
#include "DocumentFile.h"
#include "Errors.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tovrell;

namespace {

// Copies the value in the machine's own byte order, which agrees with the file's low-byte-first
// order on a little-endian machine. The four bytes from offset on must lie inside the buffer, as
// nothing here checks it.
void PutInt32(TBytes& bytes, std::size_t offset, std::int32_t value) {
  std::memcpy(bytes.data() + offset, &value, 4);
}

TDocument NewDocument() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  return doc;
}

// The expected file of a new document, built field by field from the format.
TBytes NewDocumentBytes() {
  // Starting from zeros sets the reserved bytes, the unused ends of strings and both picture
  // dimensions, so the loop fills in just what differs.
  TBytes bytes(PictureOffset, 0);
  for (int k = 1; k <= 10; ++k) {
    // Blocks count from 1 but their records from 0: block 1 starts at 0 and block 10 at 4860,
    // which ends the block area at 5400.
    const std::size_t at = 540 * static_cast<std::size_t>(k - 1);
    PutInt32(bytes, at + 0, 2);
    // Gives 140 for the first block and 320 for the tenth.
    PutInt32(bytes, at + 4, 120 + 20 * k);
    bytes[at + 8] = 1;
    const std::uint8_t color[] = {0x08, 0x00, 0x00, 0xFF};
    std::memcpy(&bytes[at + 12], color, 4);
    PutInt32(bytes, at + 16, -11);
    // The name is stored as a length byte and then its characters without a closing NUL. The next
    // field set here is at 276, which leaves 255 bytes for the characters.
    bytes[at + 20] = 13;
    std::memcpy(&bytes[at + 21], "MS Sans Serif", 13);
    PutInt32(bytes, at + 276, 8);
  }
  return bytes;
}

TEST(DocumentFile, NewDocumentIsTheExpected5408Bytes) {
  TTempDir dir;
  const TDocument doc = NewDocument();
  WriteDocumentFile(dir / "new.tvl", doc.Blocks, doc.Picture);
  const TBytes bytes = ReadBytes(dir / "new.tvl");
  ASSERT_EQ(bytes.size(), 5408u);
  EXPECT_EQ(bytes, NewDocumentBytes());
  EXPECT_EQ(dir.list(), std::vector<std::string>{"new.tvl"});
}

TEST(DocumentFile, FixtureFieldsAreReadAtTheirOffsets) {
  const TDocumentContents contents = ReadDocumentFile(Fixture("red-blue-2x1.tvl"));
  const TTextBlock& first = contents.Blocks[1];
  EXPECT_EQ(first.Align, AlignLeft);
  EXPECT_EQ(first.Top, 100);
  EXPECT_EQ(first.Font.Charset, 204);
  // Reserved bytes that are not zero show that the reader keeps them and does not clear them.
  EXPECT_EQ(first.Font.Reserved, (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(first.Font.Color, 0x000000FF);
  EXPECT_EQ(first.Font.Height, -16);
  EXPECT_EQ(first.Font.Name.view(), "Arial");
  EXPECT_EQ(first.Font.Size, 12);
  EXPECT_EQ(first.Font.Bold, 1);
  EXPECT_EQ(first.Font.Italic, 0);
  // The text stays in its stored Windows-1251 bytes; reading does not convert it to UTF-8.
  EXPECT_EQ(first.Text.view(), "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(contents.Blocks[2].Text.view(), "Short");
  EXPECT_EQ(contents.Blocks[10].Align, AlignRight);
  EXPECT_EQ(contents.Blocks[10].Top, 700);
  EXPECT_EQ(contents.Blocks[10].Text.view(), "Line one\r\nLine two");
  EXPECT_EQ(contents.Picture.Width, 2);
  EXPECT_EQ(contents.Picture.Height, 1);
  EXPECT_EQ(contents.Picture.Pixels, (TBytes{0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(DocumentFile, RedAndBluePixelsAreStoredBlueGreenRed) {
  TTempDir dir;
  TDocument doc = NewDocument();
  doc.Picture.Width = 2;
  doc.Picture.Height = 1;
  doc.Picture.Pixels = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};  // red, then blue
  WriteDocumentFile(dir / "p.tvl", doc.Blocks, doc.Picture);
  const TBytes bytes = ReadBytes(dir / "p.tvl");
  // The 5408 bytes before the pixels plus two pixels of three bytes.
  ASSERT_EQ(bytes.size(), 5414u);
  EXPECT_EQ(TBytes(bytes.begin() + 5400, bytes.end()),
            (TBytes{2, 0, 0, 0, 1, 0, 0, 0, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}));
}

TEST(DocumentFile, RowsAreStoredTopDownWithoutPadding) {
  TTempDir dir;
  TPicture picture;
  picture.Width = 3;  // 9 bytes a row: no padding to four bytes
  picture.Height = 2;
  // All 18 values differ, so swapped rows or moved bytes would show. Rows padded to 12 bytes would
  // take 24 bytes in place of 18.
  for (std::uint8_t i = 0; i < 18; ++i) picture.Pixels.push_back(i);
  WriteDocumentFile(dir / "p.tvl", TBlocks{}, picture);
  const TBytes bytes = ReadBytes(dir / "p.tvl");
  ASSERT_EQ(bytes.size(), PictureOffset + 18);
  EXPECT_EQ(TBytes(bytes.begin() + PictureOffset, bytes.end()), picture.Pixels);
}

// Every byte of the block area is kept, whatever it holds: reserved bytes,
// bytes behind the string lengths, values outside the editing ranges.
TEST(DocumentFile, ReadThenWriteIsByteIdentical) {
  TTempDir dir;
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(1234);
  TBytes arbitrary(PictureOffset + 3 * 5 * 2);
  for (auto& b : arbitrary) b = static_cast<std::uint8_t>(random());
  // The random dimensions must be replaced by 5 and 2 to match the 30 pixel bytes behind them;
  // otherwise the reader would refuse the file.
  PutInt32(arbitrary, 5400, 5);
  PutInt32(arbitrary, 5404, 2);
  WriteBytes(dir / "arbitrary.tvl", arbitrary);

  TBytes zeroSized = NewDocumentBytes();
  PutInt32(zeroSized, 5404, 7);  // 0 by 7 holds no pixels
  WriteBytes(dir / "zero-width.tvl", zeroSized);

  for (const auto& source : {dir / "arbitrary.tvl", dir / "zero-width.tvl", Fixture("red-blue-2x1.tvl")}) {
    SCOPED_TRACE(source);
    const TDocumentContents contents = ReadDocumentFile(source);
    WriteDocumentFile(dir / "copy.tvl", contents.Blocks, contents.Picture);
    EXPECT_EQ(ReadBytes(dir / "copy.tvl"), ReadBytes(source));
  }
}

TEST(DocumentFile, ReadDocumentReplacesBlocksAndPicture) {
  TTempDir dir;
  TDocument doc = NewDocument();
  doc.Picture.Width = 1;
  doc.Picture.Height = 1;
  doc.Picture.Pixels = {1, 2, 3};
  ReadDocument(Fixture("red-blue-2x1.tvl"), doc);
  EXPECT_EQ(doc.Blocks[1].Top, 100);
  EXPECT_EQ(doc.Picture.Width, 2);
  EXPECT_EQ(doc.Picture.Pixels.size(), 6u);

  // The second read goes from a picture to none, so pixels left over from the first would be
  // noticed.
  WriteDocumentFile(dir / "empty.tvl", NewDocument().Blocks, TPicture{});
  ReadDocument(dir / "empty.tvl", doc);
  EXPECT_EQ(doc.Blocks[1].Top, 140);
  EXPECT_TRUE(doc.Picture.empty());
  EXPECT_TRUE(doc.Picture.Pixels.empty());
}

// The former file is six bytes longer than the new one. If that tail stayed, the next read would
// fail with data after the picture.
TEST(DocumentFile, WritingReplacesALongerFileCompletely) {
  TTempDir dir;
  const TBytes fixture = ReadBytes(Fixture("red-blue-2x1.tvl"));
  WriteBytes(dir / "doc.tvl", fixture);
  const TDocument doc = NewDocument();
  WriteDocumentFile(dir / "doc.tvl", doc.Blocks, doc.Picture);
  EXPECT_EQ(ReadBytes(dir / "doc.tvl"), NewDocumentBytes());
  EXPECT_EQ(dir.list(), std::vector<std::string>{"doc.tvl"});
}

TEST(DocumentFile, WritingKeepsTheFormerFilesModeAndSymbolicLink) {
  TTempDir dir;
  WriteBytes(dir / "doc.tvl", ReadBytes(Fixture("red-blue-2x1.tvl")));
  ASSERT_EQ(chmod((dir / "doc.tvl").c_str(), 0640), 0);
  // The relative target is resolved from the link's own folder, so it names the file beside it
  // whatever the current directory is.
  std::filesystem::create_symlink("doc.tvl", dir / "link.tvl");

  const TDocument doc = NewDocument();
  WriteDocumentFile(dir / "link.tvl", doc.Blocks, doc.Picture);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tvl"));
  EXPECT_EQ(ReadBytes(dir / "doc.tvl"), NewDocumentBytes());
  struct stat st {};
  ASSERT_EQ(stat((dir / "doc.tvl").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission bits together with set-user-ID,
  // set-group-ID and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"doc.tvl", "link.tvl"}));
}

TEST(DocumentFile, WriterRefusesAPictureWhosePixelsDoNotMatchItsSize) {
  TTempDir dir;
  TPicture picture;
  picture.Width = 2;
  picture.Height = 2;
  // Two by two pixels need 12 bytes, and this gives 6.
  picture.Pixels.assign(6, 0);
  EXPECT_THROW(WriteDocumentFile(dir / "bad.tvl", TBlocks{}, picture), std::invalid_argument);
  EXPECT_TRUE(dir.list().empty());
}

struct TBadFile {
  const char* Name;
  TBytes Bytes;
  const char* Error;
};

// The claimed size and the number of pixel bytes are independent, so a head can lie about what
// follows it. Bytes added beyond the fixture's own are 0x55.
TBytes WithDimensions(std::int32_t width, std::int32_t height, std::size_t pixelBytes) {
  TBytes bytes = ReadBytes(Fixture("red-blue-2x1.tvl"));
  bytes.resize(PictureOffset + pixelBytes, 0x55);
  PutInt32(bytes, 5400, width);
  PutInt32(bytes, 5404, height);
  return bytes;
}

std::vector<TBadFile> BadFiles() {
  std::vector<TBadFile> files;
  const TBytes valid = ReadBytes(Fixture("red-blue-2x1.tvl"));
  // Every cut point: inside the blocks, inside the dimensions, inside the pixels.
  for (std::size_t length = 0; length < valid.size(); ++length)
    files.push_back(
        {"cut", TBytes(valid.begin(), valid.begin() + static_cast<long>(length)), "Read beyond end of file"});
  TBytes longer = valid;
  longer.push_back(0);
  files.push_back({"one byte too many", longer, "Unexpected data after picture"});
  files.push_back({"1x1 with 2 pixels", WithDimensions(1, 1, 6), "Unexpected data after picture"});
  files.push_back({"2x2 with 2 pixels", WithDimensions(2, 2, 6), "Read beyond end of file"});
  files.push_back({"negative width", WithDimensions(-1, 1, 6), "Invalid picture size"});
  files.push_back({"negative height", WithDimensions(2, -1, 6), "Invalid picture size"});
  // The product of -2 and -1 is 2, which fits the six bytes present, so each dimension's sign has
  // to be checked before multiplying.
  files.push_back({"both negative", WithDimensions(-2, -1, 6), "Invalid picture size"});
  // Here the product is 0 and no pixel bytes follow, so the length alone would look right.
  files.push_back({"negative and zero", WithDimensions(-1, 0, 0), "Invalid picture size"});
  files.push_back({"most negative", WithDimensions(INT_MIN, INT_MIN, 6), "Invalid picture size"});
  files.push_back({"largest", WithDimensions(INT_MAX, INT_MAX, 6), "Invalid picture size"});
  // 32768 * 32768 * 3 is 3,221,225,472 bytes, or 3 GiB.
  files.push_back({"over 2 GiB", WithDimensions(32768, 32768, 6), "Invalid picture size"});
  // 65536 * 21846 * 3 is 4,295,098,368, which would shrink to 131,072 in 32-bit arithmetic and
  // pass for a small picture.
  files.push_back({"wraps 32 bits", WithDimensions(65536, 21846, 6), "Invalid picture size"});
  // Within the limit, refused from the file's length before any memory is taken.
  files.push_back({"300 MB claimed", WithDimensions(10000, 10000, 6), "Read beyond end of file"});
  return files;
}

TEST(DocumentFile, ReaderRefusesBadFilesAndLeavesTheDocumentAlone) {
  TTempDir dir;
  TDocument doc = NewDocument();
  doc.Blocks[3].Top = 333;
  SetText(doc.Blocks[4], "kept");
  doc.Picture.Width = 1;
  doc.Picture.Height = 1;
  doc.Picture.Pixels = {7, 8, 9};
  doc.PictureLoaded = true;
  // Taken once before the loop and compared after each file, so a failed read may not change the
  // document even in part: the contents must be complete before they replace anything.
  const TBytes before = Snapshot(doc);

  const auto path = dir / "bad.tvl";
  for (const auto& file : BadFiles()) {
    SCOPED_TRACE(std::string(file.Name) + ", " + std::to_string(file.Bytes.size()) + " bytes");
    // A fresh file each time: truncating one makes the file system flush it.
    std::filesystem::remove(path);
    WriteBytes(path, file.Bytes);
    try {
      ReadDocument(path, doc);
      ADD_FAILURE() << "read without error";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), file.Error);
    }
    ASSERT_EQ(Snapshot(doc), before);
    // Reading only the head checks the file as much as reading all of it.
    try {
      ReadDocumentHead(path);
      ADD_FAILURE() << "head read without error";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), file.Error);
    }
    // The same bytes in memory meet the same check.
    try {
      tovrell::DecodeDocument(file.Bytes);
      ADD_FAILURE() << "decoded without error";
    } catch (const EInOutError& e) {
      EXPECT_STREQ(e.what(), file.Error);
    }
  }
}

TEST(DocumentFile, EncodedHeadAndPixelsDecodeToTheSameDocument) {
  const TBytes fixture = ReadBytes(Fixture("red-blue-2x1.tvl"));
  const TDocumentContents contents = tovrell::DecodeDocument(fixture);
  const tovrell::THeadBytes head = tovrell::EncodeDocumentHead(contents.Blocks, contents.Picture);
  TBytes encoded(head.begin(), head.end());
  encoded.insert(encoded.end(), contents.Picture.Pixels.begin(), contents.Picture.Pixels.end());
  EXPECT_EQ(encoded, fixture);

  TPicture tooLarge;
  tooLarge.Width = 30000;
  tooLarge.Height = 30000;
  // The size claims 2,700,000,000 bytes while one is held, so the refusal is tested without
  // allocating gigabytes.
  tooLarge.Pixels.resize(1);
  EXPECT_THROW(tovrell::EncodeDocumentHead(contents.Blocks, tooLarge), std::invalid_argument);
}

// A pipe has no length to check beforehand; the reader finds the same faults
// while it reads.
TEST(DocumentFile, ReaderChecksAStreamAsItReads) {
  TTempDir dir;
  const auto fifo = dir / "pipe.tvl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const TBytes valid = ReadBytes(Fixture("red-blue-2x1.tvl"));
  TBytes longer = valid;
  longer.push_back(0);
  const TBytes shorter(valid.begin(), valid.end() - 1);

  // Bytes points into buffers owned by the test, which must stay alive and unmoved while the cases
  // run. A null Error marks the case that must succeed.
  struct TCase {
    const TBytes* Bytes;
    const char* Error;
  };
  std::vector<TCase> cases{
      {&valid, nullptr}, {&longer, "Unexpected data after picture"}, {&shorter, "Read beyond end of file"}};
  // Every bad file of the table above that is not merely cut short.
  const std::vector<TBadFile> badFiles = BadFiles();
  // The cut files number in the thousands, and each case starts two threads; the file shortened by
  // one byte stands for them here.
  for (const auto& file : badFiles)
    if (std::string_view(file.Name) != "cut") cases.push_back({&file.Bytes, file.Error});
  for (const TCase& c : cases) {
    // Opening a FIFO for writing waits for a reader, so this has to run on a thread of its own.
    // Closing it is what gives the reader its end of file.
    const auto feed = [&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      [[maybe_unused]] const auto written = write(fd, c.Bytes->data(), c.Bytes->size());
      close(fd);
    };
    std::thread writer(feed);
    try {
      const TDocumentContents contents = ReadDocumentFile(fifo);
      EXPECT_EQ(c.Error, nullptr);
      EXPECT_EQ(contents.Picture.Pixels, TBytes(valid.end() - 6, valid.end()));
    } catch (const EInOutError& e) {
      ASSERT_NE(c.Error, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.Error);
    }
    // The first writer must be finished before the next one starts, or bytes of both could mix in
    // the same pipe. Reading used up the data, so the head needs a second feed.
    writer.join();

    std::thread headWriter(feed);
    try {
      // The longer and shorter streams must fail here too, so on a pipe the head reader has to go
      // through the pixels to find where they end.
      const TDocumentHead head = ReadDocumentHead(fifo);
      EXPECT_EQ(c.Error, nullptr);
      EXPECT_EQ(head.Width, 2);
    } catch (const EInOutError& e) {
      ASSERT_NE(c.Error, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.Error);
    }
    headWriter.join();
  }
}

// What is known without the pixels comes without reading them: the file's
// position (shared with a duplicate of its handle) stays at the pixels.
TEST(DocumentFile, HeadIsReadWithoutThePixels) {
  TTempDir dir;
  const auto path = dir / "big.tvl";
  TBytes bytes = WithDimensions(300, 200, 3 * 300 * 200);
  WriteBytes(path, bytes);
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Duplicated descriptors share one file position, so fd shows how far the reader got through its
  // own handle.
  TOsFile file = TOsFile::Adopt(dup(fd), path);
  const TDocumentHead head = ReadDocumentHead(file);
  EXPECT_EQ(head.Width, 300);
  EXPECT_EQ(head.Height, 200);
  EXPECT_EQ(head.Blocks[1].Top, DecodeDocument(bytes).Blocks[1].Top);
  // Seeking by 0 from the current position reports it without moving. A reader that had taken in
  // any of the 180,000 pixel bytes would stand beyond 5408.
  EXPECT_EQ(lseek(fd, 0, SEEK_CUR), static_cast<off_t>(PictureOffset));
  close(fd);
}

}  // namespace
