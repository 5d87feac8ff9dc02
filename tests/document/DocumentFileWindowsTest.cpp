// The document file on Windows: the same format and texts through the Win32
// calls, checked on real files (run under Wine when cross-compiled).

#include "DocumentFile.h"
#include "IoErrorOf.h"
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

using namespace tovrell;

namespace fs = std::filesystem;

namespace {

using test_support::ErrorOf;

// Each pixel is stored as blue, green, red, so these six bytes are one red and one blue pixel,
// with no padding after the row: 3 * 2 * 1 = 6. The sizes checked below rest on that: 5408 bytes
// without a picture, 5414 with this one.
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
  // The pixels come last in the file, so its final 6 bytes must equal the picture as held in
  // memory.
  EXPECT_EQ(TBytes(bytes.end() - 6, bytes.end()), doc.Picture.Pixels);

  TDocument other;
  ReadDocument(dir / "a.tvl", other);
  EXPECT_EQ(other.Picture.Width, 2);
  // Whole records are compared, not just the visible texts, so the bytes behind a text's length
  // have to survive the round trip too.
  EXPECT_EQ(std::memcmp(other.Blocks.all().data(), doc.Blocks.all().data(), BlockRecordsSize), 0);

  // Saving over a longer file has to shorten it: without the 6 pixel bytes, 5414 becomes 5408. The
  // folder listing then shows that no second file was left beside it.
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{});
  EXPECT_EQ(ReadBytes(dir / "a.tvl").size(), 5408u);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"a.tvl"});
}

TEST(DocumentFileWindows, ErrorTexts) {
  TTempDir dir;
  const TDocument doc = RedBlueDocument();
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, doc.Picture);
  { std::ofstream(dir / "short.tvl", std::ios::binary) << "abc"; }
  // ErrorOf turns a thrown error into its number and text, and gives "ok" when nothing was thrown.
  const auto read = [](const fs::path& path) { return ErrorOf([&] { ReadDocumentFile(path); }); };
  const auto write = [&](const fs::path& path) {
    return ErrorOf([&] { WriteDocumentFile(path, doc.Blocks, doc.Picture); });
  };
  EXPECT_EQ(read(dir / "missing.tvl"), "2 File not found");
  // A missing folder is told apart from a missing file, 3 against 2. Saving gives the same 3
  // because it does not create folders.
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
  // The picture is left out so that a save which got through would show: the file would shrink
  // from 5414 to 5408 bytes and no longer match the copy taken before.
  const auto emptyPicture = [&] { WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{}); };
  EXPECT_EQ(ErrorOf(emptyPicture), "5 File access denied");
  EXPECT_EQ(ReadBytes(dir / "a.tvl"), before);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"a.tvl", "folder.tvl", "short.tvl"}));
}

bool UnderWine() {
  // Wine's ntdll exports this extra name and the one in Windows does not. GetModuleHandleW takes
  // no reference on the module, so there is nothing to release.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// What belongs to the file rather than to its contents stays with it.
TEST(DocumentFileWindows, ReplacingKeepsTheFilesAttributes) {
  if (UnderWine()) GTEST_SKIP() << "Wine's ReplaceFileW does not carry attributes over";
  TTempDir dir;
  const TDocument doc = RedBlueDocument();
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, doc.Picture);
  ASSERT_TRUE(SetFileAttributesW((dir / "a.tvl").c_str(), FILE_ATTRIBUTE_HIDDEN));
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{});
  // The smaller size proves that the contents were replaced, so the attribute checked next is that
  // of a file saved over.
  EXPECT_EQ(ReadBytes(dir / "a.tvl").size(), 5408u);
  EXPECT_TRUE(GetFileAttributesW((dir / "a.tvl").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"a.tvl"});
}

// A symbolic link stays, and the file it names gets the document, also when
// that file does not exist yet.
TEST(DocumentFileWindows, SavingThroughALinkKeepsTheLink) {
  TTempDir dir;
  const TDocument doc = RedBlueDocument();
  // The target starts without a picture, so its growth to 5414 bytes at the end can only come from
  // the save through the link.
  WriteDocumentFile(dir / "a.tvl", doc.Blocks, TPicture{});
  const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (!CreateSymbolicLinkW((dir / "link.tvl").c_str(), L"a.tvl", unprivileged) ||
      !CreateSymbolicLinkW((dir / "dangling.tvl").c_str(), L"new.tvl", unprivileged) ||
      GetFileAttributesW((dir / "link.tvl").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "this system makes no symbolic links for this user";
  WriteDocumentFile(dir / "link.tvl", doc.Blocks, doc.Picture);
  WriteDocumentFile(dir / "dangling.tvl", doc.Blocks, doc.Picture);
  // GetFileAttributesW describes the link itself, not the file it names, so a link replaced by an
  // ordinary file would lack this bit.
  for (const char* name : {"link.tvl", "dangling.tvl"})
    EXPECT_TRUE(GetFileAttributesW((dir / name).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << name;
  EXPECT_EQ(ReadBytes(dir / "a.tvl").size(), 5414u);
  EXPECT_EQ(ReadBytes(dir / "new.tvl").size(), 5414u);
}

// An error without a text of the program's own is named in the system's words.
TEST(DocumentFileWindows, SystemErrorsAreNamed) {
  // The system's wording depends on its language, so only the prefix and the presence of some text
  // after it are checked.
  const std::string known = tovrell::IoErrorText(tovrell::TIoError::OsError, ERROR_NOT_SUPPORTED);
  EXPECT_EQ(known.rfind("I/O error: ", 0), 0u) << known;
  EXPECT_GT(known.size(), std::string("I/O error: ").size());
  // Windows reserves codes with bit 29 set for applications, so the system has no message for this
  // one and the number is shown in decimal: 536870912 + 65535 = 536936447.
  EXPECT_EQ(tovrell::IoErrorText(tovrell::TIoError::OsError, 0x2000FFFF), "I/O error 536936447");
  EXPECT_EQ(tovrell::IoErrorText(tovrell::TIoError::AccessDenied, ERROR_ACCESS_DENIED), "File access denied");
}

}  // namespace
