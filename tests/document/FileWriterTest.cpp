// The one writer's policy for modes, links and devices, on real files.

#include "Errors.h"
#include "FileWriter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <thread>

using namespace tovrell;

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

namespace {

// A process id that is certainly no longer running: a child that has ended
// and been reaped.
pid_t DeadProcess() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(FileWriterLeftovers, ASaveRemovesTheTemporaryFilesOfDeadSavesIntoItsFolder) {
  TTempDir dir;
  const std::string dead = "doc.tvl.tovrell-" + std::to_string(DeadProcess()) + "-00000000abcd";
  const std::string live = "doc.tvl.tovrell-" + std::to_string(getpid()) + "-00000000abcd";
  // Names that only look alike, and another program's file.
  const std::string notOurs[] = {"doc.tvl.tovrell-x-00000000abcd", "doc.tvl.tovrell-1-short", "notes.txt"};
  for (const std::string& name : {dead, live}) WriteBytes(dir.path() / name, {1, 2, 3});
  for (const std::string& name : notOurs) WriteBytes(dir.path() / name, {1, 2, 3});

  tovrell::WriteFileAtomically(dir / "other.tvl", "new");

  std::vector<std::string> expected{live, "other.tvl"};
  expected.insert(expected.end(), std::begin(notOurs), std::end(notOurs));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(dir.list(), expected);
}

TEST(FileWriterLeftovers, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndNoTemporaryOne) {
  TTempDir dir;
  const fs::path target = dir / "big.tvl";
  // Large enough that a kill often lands while the bytes are being written.
  const std::string first(4 << 20, 'a'), second(4 << 20, 'b');
  tovrell::WriteFileAtomically(target, first);
  std::mt19937 random(12345);
  for (int round = 0; round < 40; ++round) {
    const pid_t saver = fork();
    if (saver == 0) {
      for (int i = 0;; ++i) tovrell::WriteFileAtomically(target, i % 2 ? first : second);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 50000));
    kill(saver, SIGKILL);
    waitpid(saver, nullptr, 0);
    const std::string now = Text(target);
    EXPECT_TRUE(now == first || now == second) << "round " << round << ": " << now.size() << " bytes";
    // The next save tidies up whatever the killed one left.
    tovrell::WriteFileAtomically(target, now);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"big.tvl"}) << "round " << round;
  }
}

}  // namespace
