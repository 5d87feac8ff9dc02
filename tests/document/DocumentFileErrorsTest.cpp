// The error texts from real files and folders. Permission cases run in a
// helper process as an unprivileged user, since root ignores file modes.

#include "DocumentFile.h"
#include "IoErrorOf.h"
#include "Errors.h"
#include "TestFiles.h"

#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;

namespace fs = std::filesystem;

namespace {

using test_support::ErrorOf;

std::string ReadError(const fs::path& path) {
  return ErrorOf([&] { ReadDocumentFile(path); });
}

std::string WriteError(const fs::path& path) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  return ErrorOf([&] { WriteDocumentFile(path, doc.Blocks, doc.Picture); });
}

// Runs the helper program with `arguments`, as the unprivileged user "nobody"
// when `unprivileged` and the tests run as root, and returns what it printed.
// With `piped`, that file reaches the helper's standard input through a pipe.
class THelper {
 public:
  THelper() {
    fs::copy_file(TVL_TRY, program_);
    fs::permissions(program_, fs::perms(0755));
  }

  std::string run(const std::string& arguments, bool unprivileged = false, const fs::path& piped = {}) const {
    std::string command;
    if (!piped.empty()) command = "cat '" + piped.string() + "' | ";
    if (unprivileged && geteuid() == 0) command = "setpriv --reuid=nobody --regid=nogroup --clear-groups ";
    command += program_.string() + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      return "helper failed (" + std::to_string(status) + "): " + output;
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
  }

 private:
  TTempDir dir_;
  fs::path program_ = dir_ / "tvl_try";
};

TEST(DocumentFileErrors, MissingFilesAndFolders) {
  TTempDir dir;
  WriteBytes(dir / "file.tvl", ReadBytes(Fixture("red-blue-2x1.tvl")));
  EXPECT_EQ(ReadError(dir / "missing.tvl"), "2 File not found");
  EXPECT_EQ(ReadError(dir / "no-folder" / "doc.tvl"), "3 Invalid filename");
  EXPECT_EQ(WriteError(dir / "no-folder" / "doc.tvl"), "3 Invalid filename");
  // A file where a folder should be.
  EXPECT_EQ(ReadError(dir / "file.tvl" / "doc.tvl"), "3 Invalid filename");
  EXPECT_EQ(WriteError(dir / "file.tvl" / "doc.tvl"), "3 Invalid filename");
  // A folder where the document should be.
  fs::create_directory(dir / "folder.tvl");
  EXPECT_EQ(ReadError(dir / "folder.tvl"), "5 File access denied");
  EXPECT_EQ(WriteError(dir / "folder.tvl"), "5 File access denied");
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"file.tvl", "folder.tvl"}));
}

TEST(DocumentFileErrors, FullDiskOnDevFull) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  EXPECT_EQ(WriteError("/dev/full"), "101 Disk full");
}

TEST(DocumentFileErrors, TooManyOpenFiles) {
  if (test_support::SanitizerBuild) GTEST_SKIP() << "the sanitizers need descriptors of their own";
  TTempDir dir;
  const THelper helper;
  const std::string fixture = Fixture("red-blue-2x1.tvl").string();
  EXPECT_EQ(helper.run("read " + fixture), "ok");
  EXPECT_EQ(helper.run("--nofile read " + fixture), "Too many open files");
  EXPECT_EQ(helper.run("--nofile write " + (dir / "doc.tvl").string() + " 0 0"), "Too many open files");
  EXPECT_TRUE(dir.list().empty());
}

// A save that fails half-way through leaves the former document and no
// temporary file behind.
TEST(DocumentFileErrors, FailedWriteKeepsTheFormerFile) {
  TTempDir dir;
  const THelper helper;
  const TBytes former = ReadBytes(Fixture("red-blue-2x1.tvl"));
  WriteBytes(dir / "doc.tvl", former);
  const std::string target = (dir / "doc.tvl").string();
  EXPECT_EQ(helper.run("--fsize 8192 write " + target + " 100 100"), "I/O error: File too large");
  EXPECT_EQ(ReadBytes(dir / "doc.tvl"), former);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"doc.tvl"});
  EXPECT_EQ(helper.run("--fsize 100000 write " + target + " 100 100"), "ok");
  EXPECT_EQ(ReadBytes(dir / "doc.tvl").size(), PictureOffset + 30000);
}

TEST(DocumentFileErrors, PermissionsAsAnUnprivilegedUser) {
  TTempDir dir;
  const THelper helper;
  const TBytes former = ReadBytes(Fixture("red-blue-2x1.tvl"));
  const auto readOnly = dir / "read-only.tvl";
  const auto unreadable = dir / "unreadable.tvl";
  const auto locked = dir / "locked";
  const auto inside = locked / "inside.tvl";
  // A folder anyone may write, holding a read-only file: only the file's own
  // mode stands between a save and its replacement.
  const auto open = dir / "open";
  const auto guarded = open / "read-only.tvl";
  // A shared folder like /tmp holding a file its owner lets everyone write:
  // the folder refuses to let anyone else replace it.
  const auto sticky = dir / "sticky";
  const auto shared = sticky / "shared.tvl";
  const auto expected = dir / "expected.tvl";
  WriteBytes(readOnly, former);
  WriteBytes(unreadable, former);
  fs::create_directory(locked);
  WriteBytes(inside, former);
  fs::create_directory(open);
  WriteBytes(guarded, former);
  fs::create_directory(sticky);
  WriteBytes(shared, former);
  ASSERT_EQ(chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(chmod(guarded.c_str(), 0444), 0);
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_EQ(chmod(unreadable.c_str(), 0000), 0);
  ASSERT_EQ(chmod(inside.c_str(), 0666), 0);
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
  ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(helper.run("write " + expected.string() + " 2 1"), "ok");

  struct TCase {
    std::string Arguments;
    std::string Expected;
  };
  const TCase cases[] = {
      // Reading never asks for write access.
      {"read " + readOnly.string(), "ok"},
      {"read " + inside.string(), "ok"},
      {"read " + unreadable.string(), "File access denied"},
      {"write " + readOnly.string() + " 2 1", "File access denied"},
      {"write " + guarded.string() + " 2 1", "File access denied"},
      // A read-only folder takes no new file.
      {"write " + (locked / "new.tvl").string() + " 2 1", "File access denied"},
      // A writable file in a folder that refuses the temporary file or the
      // replacement is written where it stands: longer, then shorter, so the
      // end of the longer one must be cut off. A failure there is still told.
      {"--fsize 6000 write " + inside.string() + " 100 100", "I/O error: File too large"},
      {"write " + inside.string() + " 3 2", "ok"},
      {"write " + inside.string() + " 2 1", "ok"},
      {"write " + shared.string() + " 3 2", "ok"},
      {"write " + shared.string() + " 2 1", "ok"},
  };
  for (const auto& c : cases) EXPECT_EQ(helper.run(c.Arguments, true), c.Expected) << c.Arguments;

  EXPECT_EQ(ReadBytes(readOnly), former);
  EXPECT_EQ(ReadBytes(guarded), former);
  EXPECT_EQ(ReadBytes(inside), ReadBytes(expected));
  EXPECT_EQ(ReadBytes(shared), ReadBytes(expected));
  struct stat st {};
  ASSERT_EQ(stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"expected.tvl", "locked", "open", "read-only.tvl", "sticky",
                                                  "unreadable.tvl"}));
  for (const auto& [folder, only] :
       {std::pair{locked, "inside.tvl"}, {open, "read-only.tvl"}, {sticky, "shared.tvl"}}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{only});
  }
}

// Nothing is taken from the size a head claims before the bytes are there,
// and memory that cannot be had is reported as such: a file on disk and the
// same file through a pipe end the same way.
TEST(DocumentFileErrors, MemoryFollowsTheBytesThatArrive) {
  if (test_support::SanitizerBuild) GTEST_SKIP() << "a fixed address-space limit stops a sanitized program";
  TTempDir dir;
  const THelper helper;
  TBytes head = ReadBytes(Fixture("red-blue-2x1.tvl"));
  head.resize(PictureOffset);
  const std::int32_t claims[] = {20000, 20000};  // 1.2 GB of pixels
  std::memcpy(head.data() + BlockRecordsSize, claims, sizeof claims);
  const auto shortFile = dir / "short.tvl";
  WriteBytes(shortFile, head);
  // 150 MB of pixels that are all there, in a file that takes no room on disk.
  const std::int32_t large[] = {5000, 10000};
  std::memcpy(head.data() + BlockRecordsSize, large, sizeof large);
  const auto largeFile = dir / "large.tvl";
  WriteBytes(largeFile, head);
  fs::resize_file(largeFile, PictureOffset + 150000000);

  const std::string limit = "--memory 67108864 ";
  EXPECT_EQ(helper.run(limit + "read " + shortFile.string()), "Read beyond end of file");
  EXPECT_EQ(helper.run(limit + "read /dev/stdin", false, shortFile), "Read beyond end of file");
  EXPECT_EQ(helper.run(limit + "read " + largeFile.string()), "Out of memory");
  EXPECT_EQ(helper.run(limit + "read /dev/stdin", false, largeFile), "Out of memory");
}

}  // namespace
