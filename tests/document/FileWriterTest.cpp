// The one writer's policy for modes, links and devices, on real files.

#include "Errors.h"
#include "FileWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return ~0u;
  return st.st_mode & 07777;
}

std::string Text(const fs::path& path) {
  const TBytes bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Sets the umask for one test and puts the former one back.
class TUmask {
 public:
  explicit TUmask(mode_t mask) : former_(umask(mask)) {}
  ~TUmask() { umask(former_); }

 private:
  mode_t former_;
};

TEST(FileWriter, ANewFileTakesTheUmaskAndAnExistingOneKeepsItsMode) {
  TTempDir dir;
  struct TCase {
    mode_t Umask;
    int Former;  // -1: no former file
    unsigned Expected;
  };
  const TCase cases[] = {
      {022, -1, 0644},   {077, -1, 0600},   {002, -1, 0664},   {022, 0600, 0600},
      {022, 0640, 0640}, {077, 0666, 0666}, {022, 0755, 0755},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.Umask << ", former " << c.Former);
    const TUmask mask(c.Umask);
    const auto path = dir / "file";
    fs::remove(path);
    if (c.Former >= 0) {
      WriteBytes(path, TBytes{'o', 'l', 'd', ' ', 'l', 'o', 'n', 'g', 'e', 'r'});
      ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.Former)), 0);
    }
    tovrell::WriteFileAtomically(path, "new");
    EXPECT_EQ(Text(path), "new");
    EXPECT_EQ(ModeOf(path), c.Expected);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"file"});
  }
}

// A link stays a link and the file it names gets the contents, also when
// that file does not exist yet, and through a chain of links.
TEST(FileWriter, SymbolicLinksAreWrittenThrough) {
  TTempDir dir;
  fs::create_directory(dir / "elsewhere");
  WriteBytes(dir / "existing", TBytes{'o', 'l', 'd'});
  ASSERT_EQ(chmod((dir / "existing").c_str(), 0600), 0);
  fs::create_symlink("existing", dir / "to-existing");
  fs::create_symlink("absent", dir / "dangling");
  fs::create_symlink(dir / "elsewhere" / "absent", dir / "dangling-absolute");
  fs::create_symlink("elsewhere/absent-too", dir / "dangling-in-folder");
  fs::create_symlink("to-existing", dir / "chain");

  struct TCase {
    const char* Link;
    fs::path Target;
    unsigned Mode;
  };
  const TCase cases[] = {
      {"to-existing", dir / "existing", 0600},
      {"chain", dir / "existing", 0600},
      {"dangling", dir / "absent", 0644},
      {"dangling-absolute", dir / "elsewhere" / "absent", 0644},
      {"dangling-in-folder", dir / "elsewhere" / "absent-too", 0644},
  };
  const TUmask mask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Link);
    tovrell::WriteFileAtomically(dir / c.Link, std::string("through ") + c.Link);
    EXPECT_TRUE(fs::is_symlink(dir / c.Link));
    EXPECT_EQ(Text(c.Target), std::string("through ") + c.Link);
    EXPECT_EQ(ModeOf(c.Target), c.Mode);
  }
  EXPECT_EQ(dir.list(),
            (std::vector<std::string>{"absent", "chain", "dangling", "dangling-absolute",
                                      "dangling-in-folder", "elsewhere", "existing", "to-existing"}));
}

TEST(FileWriter, LinksThatNeverEndAreRefused) {
  TTempDir dir;
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  try {
    tovrell::WriteFileAtomically(dir / "loop-a", "x");
    ADD_FAILURE() << "written";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid filename");
  }
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"loop-a", "loop-b"}));
}

// A device is written where it is, never replaced by a file.
TEST(FileWriter, DevicesAreWrittenInPlace) {
  tovrell::WriteFileAtomically("/dev/null", "anything");
  EXPECT_FALSE(fs::is_regular_file("/dev/null"));
}

}  // namespace
