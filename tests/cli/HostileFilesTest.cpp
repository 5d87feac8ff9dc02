// tovrell-cli on files that are not plain files: pipes with and without a
// program at the other end, devices, folders, links, names that are not
// UTF-8, and "-" for the standard streams. Nothing may hang (the test's own
// timeout is the bound) and no device or pipe may be replaced by a file.

#include "DocumentFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace tovrell;

// POSIX leaves the declaration of this to the program. cli() passes it to posix_spawn, so the tool
// inherits the test's environment, including the variable set just before the start.
extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The tool's own lines of a standard error that Qt may also write to.
std::string ToolLines(const std::string& err) {
  std::string lines;
  // The loop body runs only while characters are left, so err.size() - 1 cannot wrap for an empty
  // text. A last line without a newline makes find return npos; min then picks the last index, and
  // adding 1 ends the line at err.size().
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
    // The prefix has 12 characters. Near the end of the text compare takes the fewer that are
    // left, which then do not match.
    if (err.compare(at, 12, "tovrell-cli:") == 0) lines += err.substr(at, end - at);
    at = end;
  }
  return lines;
}

struct CliRun {
  // Stays outside the 0 to 255 of a real exit status, so -1 can stand for a tool ended by a
  // signal.
  int exitCode = -1;
  std::string out, err;  // err: the tool's own lines
};

class HostileFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so this has to be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/tovrell-hostile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    document = dir / "letter.tvl";
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], "Hostile");
    WriteDocumentFile(document, doc.Blocks, doc.Picture);
    // Serves both as input to feed through pipes and as the size expected of a document made by
    // "new".
    documentBytes = ReadAll(document);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool with `args` as bytes, exactly as given, and `input` on its
  // standard input through a pipe.
  CliRun cli(const std::vector<std::string>& args, const std::string& input = {}) {
    // Both outputs go to files, so the tool cannot block on a full output pipe while this method
    // waits for it to end. The names are the same for each run; O_TRUNC clears what the run before
    // left.
    const fs::path out = dir / ".out", err = dir / ".err";
    int in[2];
    EXPECT_EQ(pipe(in), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // If the child kept the write end, it would itself count as a writer on its standard input and
    // would never see the end of the data.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{TOVRELL_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers refer to the strings in argv, which must therefore not grow or change until the
    // tool has been started.
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    // Lets Qt start without a display. It must come before posix_spawn, which copies the
    // environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, TOVRELL_CLI, &actions, nullptr, pointers.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. Closing
    // the descriptor is what ends the tool's input; with an empty input that happens at once. The
    // thread borrows input by reference, which holds because it is joined before cli() returns.
    std::thread feeder([fd = in[1], &input] {
      for (std::size_t done = 0; done < input.size();) {
        const ssize_t n = write(fd, input.data() + done, input.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
      }
      close(fd);
    });
    int status = 0;
    waitpid(pid, &status, 0);
    feeder.join();
    // The files are read only after waitpid, when the tool has finished writing them.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(out), ToolLines(ReadAll(err))};
  }

  // mkfifo fails on a name that exists, so a test needs a new name for each pipe.
  fs::path fifo(const std::string& name) {
    const fs::path path = dir / name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  }

  fs::path dir, document;
  std::string documentBytes;
};

// lstat looks at the node itself: a link to a pipe does not count, and neither does a missing
// path.
bool IsFifo(const fs::path& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool IsCharacterDevice(const char* path) {
  struct stat st {};
  return lstat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

TEST_F(HostileFiles, EachGivesItsErrorAtOnceAndLeavesTheNodeAsItWas) {
  const fs::path noWriter = fifo("no-writer.tvl");
  const fs::path noReader = fifo("no-reader.png");
  const fs::path linkToFifo = dir / "link.tvl";
  fs::create_symlink(noWriter, linkToFifo);
  const fs::path pdfToFull = dir / "full.pdf";
  // The link gives the device a name ending in .pdf, so render meets a full disk under a PDF name
  // as well as under the bare device path.
  fs::create_symlink("/dev/full", pdfToFull);
  const fs::path folder = dir / "folder.tvl";
  fs::create_directory(folder);
  const std::string doc = document.native();
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{"dump", noWriter},
       1,
       "tovrell-cli: cannot read " + noWriter.native() + ": No program is writing to the pipe\n"},
      {{"dump", linkToFifo},
       1,
       "tovrell-cli: cannot read " + linkToFifo.native() + ": No program is writing to the pipe\n"},
      {{"new", noReader},
       1,
       "tovrell-cli: cannot write " + noReader.native() + ": No program is reading from the pipe\n"},
      {{"render", doc, noReader},
       1,
       "tovrell-cli: cannot write " + noReader.native() + ": No program is reading from the pipe\n"},
      {{"dump", "/dev/null"}, 1, "tovrell-cli: cannot read /dev/null: Read beyond end of file\n"},
      {{"dump", "/dev/zero"}, 1, "tovrell-cli: cannot read /dev/zero: Unexpected data after picture\n"},
      {{"new", "/dev/full"}, 1, "tovrell-cli: cannot write /dev/full: Disk full\n"},
      {{"render", doc, "/dev/full"}, 1, "tovrell-cli: cannot write /dev/full: Disk full\n"},
      {{"render", doc, pdfToFull}, 1, "tovrell-cli: cannot write " + pdfToFull.native() + ": Disk full\n"},
      {{"new", "/dev/null"}, 0, ""},
      {{"render", doc, "/dev/null"}, 0, ""},
      {{"dump", folder}, 1, "tovrell-cli: cannot read " + folder.native() + ": File access denied\n"},
      {{"new", folder}, 1, "tovrell-cli: cannot write " + folder.native() + ": File access denied\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0] << " " << c.args.back();
    // The whole text is compared, so a second message from the tool fails the case too. For a link
    // the message has to name the link and not its target.
    EXPECT_EQ(run.err, c.err) << c.args[0] << " " << c.args.back();
  }
  EXPECT_TRUE(IsFifo(noWriter));
  EXPECT_TRUE(IsFifo(noReader));
  // A tool that wrote a temporary file and renamed it over the target would leave a plain file
  // here instead of the link.
  EXPECT_TRUE(fs::is_symlink(pdfToFull));
  EXPECT_TRUE(IsCharacterDevice("/dev/full"));
  EXPECT_TRUE(IsCharacterDevice("/dev/null"));
}

TEST_F(HostileFiles, APipeWithAProgramAtTheOtherEndIsAStream) {
  const fs::path in = fifo("in.tvl");
  // Opening a pipe for writing waits until someone opens it for reading, so this has to run beside
  // cli(); done first on the same thread, it would never return.
  std::thread writer([&] {
    // Opens as a shell's "cat letter.tvl > in.tvl &" would: waiting for the reader.
    std::ofstream(in, std::ios::binary) << documentBytes;
  });
  const CliRun dump = cli({"dump", in});
  writer.join();
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"Hostile\""), std::string::npos);

  // A writer that takes its time before the first byte is still a writer.
  std::thread slowWriter([&] {
    // The open returns once the tool has its end open, so the two seconds of silence fall while
    // the tool is already connected.
    std::ofstream out(in, std::ios::binary);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    out << documentBytes;
  });
  const CliRun slowDump = cli({"dump", in});
  slowWriter.join();
  EXPECT_EQ(slowDump.exitCode, 0) << slowDump.err;

  const fs::path out = fifo("out.tvl");
  std::string received;
  // ReadAll ends when the tool closes its end. The text may be looked at only after the join.
  std::thread reader([&] { received = ReadAll(out); });
  const CliRun created = cli({"new", out});
  reader.join();
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(received.size(), documentBytes.size());
}

TEST_F(HostileFiles, DashIsTheStandardInputOrOutput) {
  const CliRun created = cli({"new", "-"});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_EQ(created.out.size(), documentBytes.size());

  const CliRun dump = cli({"dump", "-"}, documentBytes);
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_NE(dump.out.find("\"Hostile\""), std::string::npos);

  const CliRun render = cli({"render", "-", "-"}, documentBytes);
  EXPECT_EQ(render.exitCode, 0) << render.err;
  // The first eight bytes of any PNG file are this signature.
  EXPECT_EQ(render.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(HostileFiles, NamesAreBytesWhateverTheLocaleMakesOfThem) {
  // The bytes FF and FE occur in no valid UTF-8 text, so a name converted to Unicode and back
  // would not survive.
  const std::string name = (dir / "x\xff\xfe.tvl").native();
  const CliRun created = cli({"new", name});
  EXPECT_EQ(created.exitCode, 0) << created.err;
  EXPECT_TRUE(fs::is_regular_file(name));
  EXPECT_EQ(cli({"dump", name}).exitCode, 0);

  const std::string missing = (dir / "y\xff.tvl").native();
  // The error has to repeat the name byte for byte, including the one that is not UTF-8.
  EXPECT_EQ(cli({"dump", missing}).err, "tovrell-cli: cannot read " + missing + ": File not found\n");
  // Here the folder is missing and not just the file, which gives a different error from the one
  // above.
  const std::string nowhere = (dir / "no\xff" / "out.png").native();
  EXPECT_EQ(cli({"render", name, nowhere}).err,
            "tovrell-cli: cannot write " + nowhere + ": Invalid filename\n");
}

}  // namespace
