// The recovery copy on disk: its record refuses anything it does not write
// itself, a copy is offered only once its program has gone and to one
// finder at a time, and every copy found pairs its blocks with their picture.

#include "RecoveryCopy.h"

#include "DocumentFile.h"
#include "Errors.h"
#include "FileHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>

using namespace tovrell;
namespace fs = std::filesystem;

namespace {

// Starts from an initialised document, so the other blocks hold its defaults and only block 3
// tells one copy from another. TextOf reads the same block.
TBlocks BlocksWith(std::string_view text) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  SetText(doc.Blocks[3], text);
  return doc.Blocks;
}

// Returns a string of its own because callers pass blocks of a temporary, which are gone after the
// statement.
std::string TextOf(const TBlocks& blocks) { return std::string(blocks[3].Text.view()); }

// Three bytes a pixel, with values that step by 7 from the seed and wrap at 256: seed 1 gives 1,
// 8, 15. Pictures of different seeds thus differ from their first byte on.
TPicture PictureOf(std::int32_t width, std::int32_t height, std::uint8_t seed) {
  TPicture picture{width, height, {}};
  // The multiplication starts from a size_t, so it is not done in 32 bits.
  picture.Pixels.resize(std::size_t{3} * width * height);
  for (std::size_t i = 0; i < picture.Pixels.size(); ++i)
    picture.Pixels[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return picture;
}

bool SamePicture(const TPicture& a, const TPicture& b) {
  // Passing both ends of both ranges makes std::equal compare the lengths too, so a shorter pixel
  // buffer is unequal and is not read past its end.
  return a.Width == b.Width && a.Height == b.Height &&
         std::equal(a.Pixels.begin(), a.Pixels.end(), b.Pixels.begin(), b.Pixels.end());
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // A directory is listed in no set order, so the names are sorted before tests compare them.
  std::sort(names.begin(), names.end());
  return names;
}

void WriteText(const fs::path& path, const std::string& text) {
  // Binary mode keeps line breaks as given, which matters for a record that is refused at the
  // slightest change. The stream closes on return, so the file is complete for the next reader.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The abandon flag for writes that are to run to their end; a write given a true flag throws
// ERecoveryAborted.
const std::atomic<bool> GoOn{false};

TEST(RecoveryRecord, ReadsBackWhatItWritesAndNothingElse) {
  TRecoveryRecord record;
  // The path holds what a format of lines finds hard: a line break, a tab, quotes, a percent sign
  // and letters outside ASCII.
  record.Document = fs::path(u8"/home/u/мои письма/100% \"дело\"\n\t.tvl");
  record.SavedAt = 1718000000123;
  record.ProcessId = 4242;
  record.BlocksFile = "blocks-12.tvl";
  record.PictureFile = "picture-3.tvl";
  const std::string bytes = EncodeRecoveryRecord(record);
  // Control characters are written escaped; a raw line break in the path would split the document
  // line in two.
  EXPECT_EQ(bytes.find('\t'), std::string::npos);
  EXPECT_EQ(DecodeRecoveryRecord(bytes), record);
  TRecoveryRecord plain = record;
  // Both may be empty, for a document with no file yet and a copy with no picture, and must read
  // back as empty.
  plain.Document.clear();
  plain.PictureFile.clear();
  EXPECT_EQ(DecodeRecoveryRecord(EncodeRecoveryRecord(plain)), plain);

  const std::string good =
      "Tovrell recovery 1\npid 7\nsaved 5\ndocument /a%25b\nblocks blocks-1.tvl\npicture picture-2.tvl\n";
  // Stops here if the sample itself is refused, since the next line dereferences the result and
  // the refusals below would prove nothing.
  ASSERT_TRUE(DecodeRecoveryRecord(good));
  EXPECT_EQ(DecodeRecoveryRecord(good)->Document, fs::path("/a%b"));
  // Changes the first match only. The text to replace must occur in the sample, or replace()
  // throws out_of_range.
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string changed = good;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // Each entry departs from the good record in one respect, so its refusal has one cause. The
  // blocks and picture must be bare names of the right kind, which keeps them inside the copy's
  // own folder. The number too long has 20 digits and is above the largest signed 64-bit value,
  // 9223372036854775807.
  const std::pair<const char*, std::string> refused[] = {
      {"another header", with("recovery 1", "recovery 2")},
      {"no last line break", good.substr(0, good.size() - 1)},
      {"a line more", good + "extra\n"},
      {"a line less", with("picture picture-2.tvl\n", "")},
      {"keys out of order", with("pid 7\nsaved 5", "saved 5\npid 7")},
      {"a path for the blocks", with("blocks-1.tvl", "../blocks-1.tvl")},
      {"a path for the picture", with("picture-2.tvl", "/etc/picture-2.tvl")},
      {"a name of another kind", with("blocks blocks-1", "blocks picture-1")},
      {"a name without a number", with("blocks-1.tvl", "blocks-.tvl")},
      {"a name with more after it", with("blocks-1.tvl", "blocks-1.tvl.x")},
      {"a signed number", with("pid 7", "pid +7")},
      {"a number too long", with("saved 5", "saved 12345678901234567890")},
      {"a broken escape", with("/a%25b", "/a%2")},
      {"an escape that is no number", with("%25", "%G5")},
      {"a raw control character", with("/a%25b", "/a\rb")},
      {"far too long", with("/a%25b", std::string(70000, 'x'))},
  };
  for (const auto& [name, bytes] : refused) EXPECT_FALSE(DecodeRecoveryRecord(bytes)) << name;
}

TEST(RecoveryCopy, IsOfferedOnlyOnceItsProgramHasGoneAndToOneFinderAtATime) {
  TTempDir root;
  const TPicture picture = PictureOf(5, 3, 1);
  fs::path folder;
  {
    // The end of this scope stands for the end of the program: the copy object goes, and its
    // folder stays behind to be found.
    TRecoveryCopy copy(root.path());
    EXPECT_TRUE(Names(root.path()).empty()) << "nothing is made before the first copy";
    copy.write(BlocksWith("typed"), "/docs/letter.tvl", &picture, GoOn);
    folder = copy.folder();
    EXPECT_EQ(folder.parent_path(), root.path());
    // The copy of a program that runs is not left.
    EXPECT_TRUE(FindLeftRecoveries(root.path()).empty());
#ifndef _WIN32
    // Only the owner may read, write or enter the folder, whatever the umask.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  }
  std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].folder(), folder);
  EXPECT_EQ(left[0].record().Document, fs::path("/docs/letter.tvl"));
  const TDocumentContents contents = left[0].read();
  EXPECT_EQ(TextOf(contents.Blocks), "typed");
  EXPECT_TRUE(SamePicture(contents.Picture, picture));
  // Another program starting meanwhile does not offer it too.
  EXPECT_TRUE(FindLeftRecoveries(root.path()).empty());
  // The found entries hold the claim on the copy, so destroying them is what lets another search
  // offer it.
  left.clear();
  EXPECT_EQ(FindLeftRecoveries(root.path()).size(), 1u) << "let go, it stays for a later start";

  // The search in the statement above let go of its result when that statement ended, so this one
  // can claim the copy. Removing it deletes the folder too.
  FindLeftRecoveries(root.path()).at(0).remove();
  EXPECT_TRUE(Names(root.path()).empty());
}

TEST(RecoveryCopy, TypingRewritesTheBlocksOnlyAndEachPictureIsWrittenOnce) {
  TTempDir root;
  TRecoveryCopy copy(root.path());
  const TPicture first = PictureOf(40, 30, 1);
  // The picture pointer has three meanings here: a picture to store, null for one unchanged since
  // the last write, and an empty picture for none.
  copy.write(BlocksWith("a"), {}, &first, GoOn);
  const auto pictureFiles = [&] {
    std::vector<std::string> names = Names(copy.folder());
    std::erase_if(names, [](const std::string& name) { return name.rfind("picture-", 0) != 0; });
    return names;
  };
  const std::vector<std::string> written = pictureFiles();
  ASSERT_EQ(written.size(), 1u);
  // The name alone would not show a file written again under the same name, so its time is
  // compared as well.
  const auto time = fs::last_write_time(copy.folder() / written[0]);
  for (const char* text : {"ab", "abc", "abcd"}) copy.write(BlocksWith(text), {}, nullptr, GoOn);
  EXPECT_EQ(pictureFiles(), written);
  EXPECT_EQ(fs::last_write_time(copy.folder() / written[0]), time);
  // One blocks file, the last, beside the picture and the record.
  EXPECT_EQ(Names(copy.folder()).size(), 4u);

  const TPicture second = PictureOf(7, 9, 2);
  copy.write(BlocksWith("abcde"), {}, &second, GoOn);
  ASSERT_EQ(pictureFiles().size(), 1u);
  // A new picture gets a new file name, and the file of the former one is gone once the write is
  // done.
  EXPECT_NE(pictureFiles(), written);
  const TPicture none;
  copy.write(BlocksWith("abcdef"), {}, &none, GoOn);
  EXPECT_TRUE(pictureFiles().empty());
}

TEST(RecoveryCopy, AnAbandonedOrFailedWriteLeavesTheLastCopyWhole) {
  TTempDir root;
  const TPicture first = PictureOf(6, 6, 3);
  {
    TRecoveryCopy copy(root.path());
    copy.write(BlocksWith("kept"), "/kept.tvl", &first, GoOn);
    const std::vector<std::string> before = Names(copy.folder());
    const TPicture next = PictureOf(2000, 1000, 4);
    // Already true when the write starts, so the outcome does not depend on timing. The picture of
    // 2000 by 1000 pixels has 6,000,000 bytes.
    const std::atomic<bool> abandon{true};
    EXPECT_THROW(copy.write(BlocksWith("lost"), "/lost.tvl", &next, abandon), ERecoveryAborted);
    EXPECT_EQ(Names(copy.folder()), before) << "nothing of the abandoned copy is left";
    // The copy from before the abandoned write still counts, and the next scope reads it back with
    // its own path, text and picture.
    EXPECT_TRUE(copy.holdsCopy());
  }
  {
    std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].record().Document, fs::path("/kept.tvl"));
    EXPECT_EQ(TextOf(left[0].read().Blocks), "kept");
    EXPECT_TRUE(SamePicture(left[0].read().Picture, first));

    TRecoveryCopy copy(root.path());
    // Adopting takes the claim over from the found entry, which is moved from and not used again.
    copy.adopt(std::move(left[0]));
#ifndef _WIN32
    // Its folder removed from outside (Windows keeps the open lock's folder),
    // the copy of a program that still runs cannot be made without its
    // picture: it is not made at all.
    fs::remove_all(copy.folder());
    EXPECT_THROW(copy.write(BlocksWith("x"), {}, nullptr, GoOn), EInOutError);
    EXPECT_TRUE(Names(root.path()).empty());
#endif
    // Works where the write before it failed because the picture is handed over this time, so a
    // whole copy can be made from nothing.
    copy.write(BlocksWith("again"), {}, &first, GoOn);
    EXPECT_TRUE(fs::exists(copy.folder() / "record"));
  }
  std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(TextOf(left[0].read().Blocks), "again");
}

TEST(RecoveryCopy, AnAdoptedCopyGoesOnInItsFolderWithItsPicture) {
  TTempDir root;
  const TPicture picture = PictureOf(8, 4, 5);
  { TRecoveryCopy(root.path()).write(BlocksWith("before"), "/a.tvl", &picture, GoOn); }
  fs::path folder;
  {
    std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
    ASSERT_EQ(left.size(), 1u);
    folder = left[0].folder();
    TRecoveryCopy copy(root.path());
    copy.adopt(std::move(left[0]));
    EXPECT_TRUE(copy.holdsCopy());
    EXPECT_EQ(copy.folder(), folder);
    EXPECT_TRUE(FindLeftRecoveries(root.path()).empty()) << "it is this program's now";
    // Null keeps the picture, though this object has not written one itself: it has to carry on
    // the picture file named in the adopted record.
    copy.write(BlocksWith("after"), "/a.tvl", nullptr, GoOn);
  }
  std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].folder(), folder);
  EXPECT_EQ(TextOf(left[0].read().Blocks), "after");
  EXPECT_TRUE(SamePicture(left[0].read().Picture, picture));
}

TEST(RecoveryCopy, ARemovedCopyTakesItsFolderAlongAtTheEnd) {
  TTempDir root;
  {
    TRecoveryCopy copy(root.path());
    copy.write(BlocksWith("gone"), {}, nullptr, GoOn);
    copy.remove();
    EXPECT_FALSE(copy.holdsCopy());
    // The lock stays as long as the object lives, so the folder still belongs to a running
    // program; it goes when the object is destroyed.
    EXPECT_EQ(Names(copy.folder()), std::vector<std::string>{"lock"});
    EXPECT_TRUE(FindLeftRecoveries(root.path()).empty());
  }
  EXPECT_TRUE(Names(root.path()).empty());
}

TEST(RecoveryCopy, TheSearchSortsNewestFirstAndTidiesOnlyWhatIsItsOwn) {
  TTempDir root;
  // Each object ends with its turn of the loop and leaves its copy behind. The older one is made
  // first, so the order of making cannot pass for newest first.
  for (const char* text : {"older", "newer"}) {
    TRecoveryCopy copy(root.path());
    copy.write(BlocksWith(text), {}, nullptr, GoOn);
    // Later by a millisecond at least.
    const fs::path record = copy.folder() / "record";
    const TBytes raw = ReadBytes(record);
    auto changed = DecodeRecoveryRecord(std::string(raw.begin(), raw.end()));
    ASSERT_TRUE(changed);
    // Fixed times take the place of the clock's, as two quick writes could fall in the same
    // millisecond.
    changed->SavedAt = text[0] == 'o' ? 1000 : 2000;
    WriteText(record, EncodeRecoveryRecord(*changed));
  }
  // A program ended before its first copy was complete: lock and blocks, no record.
  fs::create_directory(root / "11-dead");
  WriteText(root / "11-dead" / "lock", "");
  // With a lock that nobody holds and no record, this folder cannot be offered, and the search
  // removes it.
  WriteDocumentFile(root / "11-dead" / "blocks-1.tvl", BlocksWith("half"), {});
  // A record naming a file that is not there: not offered, not touched.
  fs::create_directory(root / "12-broken");
  WriteText(root / "12-broken" / "lock", "");
  // Its time of 3000 is the latest of all, so it would come first in the list if it were offered.
  WriteText(root / "12-broken" / "record",
            "Tovrell recovery 1\npid 1\nsaved 3000\ndocument \nblocks blocks-1.tvl\npicture \n");
  // Not the program's: no lock file, a folder being set up, a plain file.
  fs::create_directory(root / "13-foreign");
  fs::create_directory(root / ".14-staging");
  WriteText(root / "15-file", "");

  std::vector<TLeftRecovery> left = FindLeftRecoveries(root.path());
  // Only the two complete copies count; the broken, foreign and staging entries must not appear.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(TextOf(left[0].read().Blocks), "newer");
  EXPECT_EQ(TextOf(left[1].read().Blocks), "older");
  EXPECT_FALSE(fs::exists(root / "11-dead"));
  for (const char* kept : {"12-broken/record", "13-foreign", ".14-staging", "15-file"})
    EXPECT_TRUE(fs::exists(root / kept)) << kept;
}

}  // namespace
