// The freedesktop registration, checked with the desktop's own tools (xdg-mime,
// gio, desktop-file-validate) in a throwaway home.

#include "RegisterFileTypeXdg.h"

#include "FileHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tovrell;

namespace fs = std::filesystem;

namespace {

struct TRun {
  // Stays -1 when the pipe could not be made or the program was ended by a signal. An exit code of
  // 127 also stands for a program that could not be started.
  int Status = -1;
  std::string Output;  // stdout and stderr together
};

// Runs a program without a shell, so the odd paths below reach it untouched.
TRun RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  // The pointers borrow the text of `arguments`, which outlives the call. The exec functions take
  // char* for historical reasons without writing to it, and find the end of the list by the
  // closing null.
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // This becomes the program's whole environment; nothing of the test's own is added. The program
  // itself is looked up through the PATH of the test process, not through the one in this list.
  std::vector<char*> envp;
  for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  int pipeEnds[2];
  // O_CLOEXEC closes the pipe's own descriptors when the program starts. The copies that dup2
  // makes do not inherit the flag, so standard output and error stay open.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    // A tool that reads its input gets an end of file at once and cannot wait for a terminal.
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  TRun run;
  char buffer[4096];
  // Reads to the end before waiting for the child: a program that fills the pipe would block, and
  // waiting first would never end. The end of file comes when the last process holding the write
  // end closes it, which is why the parent closes its own copy above. An interrupted read is
  // repeated.
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0)
      run.Output.append(buffer, static_cast<std::size_t>(count));
    else if (errno != EINTR)
      break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string ReadText(const fs::path& path) {
  // Taken as bytes, so line breaks and zero bytes reach the comparisons unchanged.
  const TBytes bytes = ReadBytes(path);
  return {bytes.begin(), bytes.end()};
}

void WriteText(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // The temporary stream is closed at the end of this statement. The file is therefore complete on
  // return, and a script written this way can be started, which Linux refuses while a file is open
  // for writing.
  std::ofstream(path, std::ios::binary) << text;
}

// The tools end their output with a line break that the expected constants do not have.
std::string Chomp(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Turns an Exec value back into the command line, in the order the desktop
// entry rules give: string escapes, then quoting, then field codes.
std::vector<std::string> ExpandExec(std::string_view value, const std::string& file) {
  // First pass, string escapes. A quoted backslash is written as four in the file: this pass makes
  // two of them and the quoting pass below one.
  std::string unescaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char next = value[++i];
      const std::map<char, char> escapes{{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
      const auto escape = escapes.find(next);
      if (escape != escapes.end()) {
        unescaped += escape->second;
        continue;
      }
      // An unknown escape keeps its backslash. `i` already stands on the character after it, which
      // is added below.
      unescaped += '\\';
    }
    unescaped += value[i];
  }

  std::vector<std::string> arguments;
  // Without a value between arguments. That keeps an empty quoted argument, which has a value of
  // no characters, apart from no argument at all.
  std::optional<std::string> current;
  bool quoted = false;
  for (std::size_t i = 0; i < unescaped.size(); ++i) {
    const char c = unescaped[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < unescaped.size() &&
                 std::string_view("\"`$\\").find(unescaped[i + 1]) != std::string_view::npos) {
        *current += unescaped[++i];
      } else {
        // Inside quotes these characters count only behind a backslash. Meeting one bare means
        // that the value was not escaped, even if the result happened to look right.
        EXPECT_TRUE(c != '`' && c != '$' && c != '\\') << "unescaped " << c << " in " << value;
        *current += c;
      }
    } else if (c == ' ') {
      // Several spaces in a row add no empty arguments, because `current` has no value after the
      // first.
      if (current) arguments.push_back(*current);
      current.reset();
    } else {
      if (!current) current.emplace();
      if (c == '"')
        quoted = true;
      else
        *current += c;
      // Reserved characters must not stand outside quotes. The double quote is missing from this
      // list because it opens a quoted part, possibly in the middle of an argument.
      EXPECT_EQ(std::string_view("\t\n'\\><~|&;$*?#()`").find(c), std::string_view::npos)
          << "unquoted " << c << " in " << value;
    }
  }
  EXPECT_FALSE(quoted) << "unterminated quote in " << value;
  if (current) arguments.push_back(*current);

  // Field codes come last, after splitting, so spaces, quotes and percent signs in the file's name
  // are not interpreted and it stays one argument.
  for (auto& argument : arguments) {
    if (argument == "%f") {
      argument = file;
      continue;
    }
    std::string expanded;
    for (std::size_t i = 0; i < argument.size(); ++i) {
      if (argument[i] != '%') {
        expanded += argument[i];
      } else {
        // In an argument other than a bare %f, a percent sign is accepted only when doubled:
        // "100%%" becomes "100%", and the second sign is skipped.
        EXPECT_TRUE(i + 1 < argument.size() && argument[i + 1] == '%') << "stray field code in " << value;
        expanded += '%';
        ++i;
      }
    }
    argument = expanded;
  }
  return arguments;
}

// Returns the value as it stands in the file, still escaped, or an empty string when there is no
// Exec line. Reading by lines works because a line break in a path has to be written as an escape.
std::string ExecValueOf(const fs::path& desktopEntry) {
  std::istringstream lines(ReadText(desktopEntry));
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with("Exec=")) return line.substr(5);
  return {};
}

// Path, contents, time stamp and inode of everything under a folder: a file
// rewritten with the same bytes still shows up through its time or inode, and
// a file created or renamed shows up through its folder's time.
using TSnapshot = std::map<std::string, std::tuple<std::string, long long, ino_t>>;

TSnapshot Snapshot(const fs::path& root) {
  TSnapshot snapshot;
  // The root folder itself is not visited, only what lies below it. lstat describes a link itself,
  // so a link that is made anew shows even if its target is the same.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    // Seconds and nanoseconds are joined into one number of nanoseconds, so two writes within the
    // same second still differ.
    const long long mtime = status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec;
    snapshot[entry.path().string()] = {entry.is_regular_file() ? ReadText(entry.path()) : std::string(),
                                       mtime, status.st_ino};
  }
  return snapshot;
}

class RegisterFileTypeXdg : public testing::Test {
 protected:
  void SetUp() override {
    // Reachable for the unprivileged user of the read-only cases.
    Scratch = std::make_unique<TTempDir>();
    Root = Scratch->path();
    // Neither folder is created here, so a first registration has to make them itself.
    Folders = {Root / "home/.local/share", Root / "home/.config"};
    fs::create_directories(Root / "home");
    // A stand-in for the program that exists, so xdg-mime accepts the entry.
    Program = Root / "bin/Tovrell";
    fs::create_directories(Program.parent_path());
    // copy_file carries the permissions over, so the copy can be executed like the original.
    fs::copy_file("/bin/true", Program);
  }

  void TearDown() override { Scratch.reset(); }

  // With the desktop databases refreshed, as the desktop tools read them.
  void Register(const std::string& command) {
    // The registration returns while the database helpers may still be running. Without Wait() the
    // queries that follow could read the old databases.
    RegisterFileType(Folders, "tvl", TovrellTypeDescription, command, TovrellTypeVerb, command, 0).Wait();
  }

  // A desktop session as xdg-mime and gio see it, and nothing of ours.
  std::vector<std::string> Environment() const {
    // RunProgram passes on nothing but this list, so the folders and settings of the user who runs
    // the tests do not leak into the results.
    const char* path = std::getenv("PATH");
    return {"HOME=" + (Root / "home").string(), "XDG_DATA_HOME=" + Folders.DataHome.string(),
            "XDG_CONFIG_HOME=" + Folders.ConfigHome.string(), "XDG_DATA_DIRS=/usr/local/share:/usr/share",
            "XDG_CONFIG_DIRS=/etc/xdg",
            // xdg-mime asks gio (and with it the mime database) only in a GNOME session.
            "XDG_CURRENT_DESKTOP=GNOME", "GIO_USE_VFS=local", "LC_ALL=C.UTF-8",
            std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
  }

  fs::path DesktopEntryPath() const { return Folders.DataHome / "applications" / TovrellDesktopId; }

  std::unique_ptr<TTempDir> Scratch;
  fs::path Root;
  TXdgFolders Folders;
  fs::path Program;
};

TEST_F(RegisterFileTypeXdg, DesktopToolsFindTheTypeItsDefaultApplicationAndItsIcon) {
  Register(Program.string());

  // The upper-case ending must be recognised like the lower-case one, and the other names bring a
  // space and letters outside ASCII.
  for (const std::string name : {"x.tvl", "with space.tvl", "Письмо.TVL"}) {
    // The contents are zeros alone, so it is the name that has to tell the type.
    SCOPED_TRACE(name);
    // Not a zero-length file: those have a type of their own.
    WriteText(Root / name, std::string(5408, '\0'));
    const TRun filetype =
        RunProgram({"xdg-mime", "query", "filetype", (Root / name).string()}, Environment());
    EXPECT_EQ(filetype.Status, 0) << filetype.Output;
    EXPECT_EQ(Chomp(filetype.Output), TovrellMimeType);
  }

  const TRun defaultApp =
      RunProgram({"xdg-mime", "query", "default", std::string(TovrellMimeType)}, Environment());
  EXPECT_EQ(defaultApp.Status, 0) << defaultApp.Output;
  EXPECT_EQ(Chomp(defaultApp.Output), TovrellDesktopId);

  const TRun validate = RunProgram({"desktop-file-validate", DesktopEntryPath().string()}, Environment());
  EXPECT_EQ(validate.Status, 0);
  // The validator can print warnings and still exit with 0, so the output is checked as well.
  EXPECT_EQ(validate.Output, "");

  // The type's name and icon, as the refreshed database hands them out.
  const std::string type = ReadText(Folders.DataHome / "mime" / (std::string(TovrellMimeType) + ".xml"));
  // English for every desktop but a Russian one.
  EXPECT_NE(type.find("<comment>Tovrell document</comment>"), std::string::npos) << type;
  EXPECT_NE(type.find("<comment xml:lang=\"ru\">Файл \"Tovrell\"</comment>"), std::string::npos) << type;
  const TRun icon =
      RunProgram({"gio", "info", "-a", "standard::icon", (Root / "x.tvl").string()}, Environment());
  // Finding the name directly behind the attribute means that it is the first icon in the list,
  // the one a desktop tries before any fallback.
  EXPECT_NE(icon.Output.find(std::string("standard::icon: ") + std::string(TovrellDocumentIconName)),
            std::string::npos)
      << icon.Output;
  EXPECT_EQ(ReadText(Folders.DataHome / "icons/hicolor/scalable/apps/tovrell.svg"), TovrellIconSvg);
  EXPECT_EQ(
      ReadText(Folders.DataHome / "icons/hicolor/scalable/mimetypes/application-x-tovrell-document.svg"),
      TovrellDocumentIconSvg);

  // The user's entry takes the installed one's place, so it must say all the
  // installed one says (names, translations, keywords) but for the program.
  std::string installed(TovrellDesktopEntryTemplate);
  const std::string exec = "@TOVRELL_DESKTOP_EXEC@ %f";
  // The value read back already ends in " %f", so the placeholder is replaced together with its
  // own. If the template no longer had this text, replace() would throw and end the test.
  installed.replace(installed.find(exec), exec.size(), ExecValueOf(DesktopEntryPath()));
  EXPECT_EQ(ReadText(DesktopEntryPath()), installed);
  // Keeps the comparison above from passing with a template that has lost its translations.
  EXPECT_NE(installed.find("GenericName[ru]="), std::string::npos);
  // And the user's type is the installed one, icon name and all.
  EXPECT_EQ(ReadText(Folders.DataHome / "mime/packages/tovrell.xml"),
            ReadText(fs::path(TOVRELL_PACKAGING_DIR) / "tovrell.xml"));
}

TEST_F(RegisterFileTypeXdg, SecondRegistrationChangesNoFile) {
  Register(Program.string());
  // Covers the databases as well as the written files, so the second registration must not let the
  // helpers rewrite their caches either.
  const TSnapshot first = Snapshot(Root);
  // Finer than any file system's time stamps, so a rewrite would show.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  Register(Program.string());
  EXPECT_EQ(Snapshot(Root), first);
  // Both caches exist, so the snapshots really did include them.
  EXPECT_TRUE(fs::exists(Folders.DataHome / "mime/mime.cache"));
  EXPECT_TRUE(fs::exists(Folders.DataHome / "applications/mimeinfo.cache"));
}

TEST_F(RegisterFileTypeXdg, ChangedProgramPathIsWrittenAgain) {
  Register(Program.string());
  const fs::path moved = Root / "moved/Tovrell";
  fs::create_directories(moved.parent_path());
  // The old program stays where it was, so it is the changed path and not a missing file that has
  // to bring the new entry about.
  fs::copy_file(Program, moved);
  Register(moved.string());
  EXPECT_EQ(ExpandExec(ExecValueOf(DesktopEntryPath()), "d.tvl"),
            (std::vector<std::string>{moved.string(), "d.tvl"}));
}

TEST(DesktopExecValue, EveryPathComesBackAsOneArgument) {
  // Between them these need all three layers of ExpandExec. A quote inside a path, for example,
  // has to be written as two backslashes and a quote: the first pass leaves one backslash and the
  // quote, the second the quote alone.
  const std::vector<std::string> paths{
      "/opt/My Programs/Tovrell",
      "/opt/say \"hi\"/Tovrell",
      "/opt/it's/Tovrell",
      "/opt/$HOME/Tovrell",
      "/opt/`id`/$(id)/Tovrell",
      "/opt/100%/%f/%u %U/Tovrell",
      "/opt/back\\slash/two\\\\/end\\",
      "/opt/a;b|c&d<e>f~g#h*i?j(k)l=m/Tovrell",
      "/opt/tab\there/new\nline/cr\rhere/Tovrell",
      "/opt/Конверты/Tovrell",
      "/opt/\\\"$`%/Tovrell",
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const std::string value = DesktopExecValue(path);
    // A raw line break would end the Exec line in the file and cut the path short.
    EXPECT_EQ(value.find('\n'), std::string::npos);
    // The document's name has a space, too, and must still arrive as the single second argument.
    EXPECT_EQ(ExpandExec(value, "/home/u/a b.tvl"), (std::vector<std::string>{path, "/home/u/a b.tvl"}));
  }
  // Plain paths stay unquoted: some readers take Exec's first word as it stands.
  EXPECT_EQ(DesktopExecValue("/usr/bin/Tovrell"), "/usr/bin/Tovrell %f");
}

// The desktop's own launcher runs the program from a folder whose name is
// made of everything a command line could stumble over.
TEST_F(RegisterFileTypeXdg, LauncherStartsProgramWithOddPathAndTheDocument) {
  for (const std::string folder :
       {"we \"ird\" it's $HOME `id` \\back;slash", "new\nline\tand tab", "100% sure %f %%"}) {
    SCOPED_TRACE(folder);
    // The file name is odd as well, with a $1 that a shell would expand and parentheses it would
    // trip over.
    const fs::path program = Root / folder / "Tovrell $1 (x)";
    fs::create_directories(program.parent_path());
    WriteText(program,
              "#!/bin/sh\n"
              "printf '%s\\0' \"$0\" \"$@\" > \"$TOVRELL_ARGV.part\"\n"
              "mv \"$TOVRELL_ARGV.part\" \"$TOVRELL_ARGV\"\n");
    fs::permissions(program, fs::perms::owner_all);
    Register(program.string());

    const TRun validate = RunProgram({"desktop-file-validate", DesktopEntryPath().string()}, Environment());
    EXPECT_EQ(validate.Status, 0) << validate.Output;

    const fs::path argvFile = Root / "argv";
    // Otherwise the wait below would find the file of the previous round and compare the wrong
    // arguments.
    fs::remove(argvFile);
    auto environment = Environment();
    // The script finds its output file through this variable, which the launcher passes on with
    // the rest of its environment.
    environment.push_back("TOVRELL_ARGV=" + argvFile.string());
    // No such file exists or needs to: what counts is that its name arrives unchanged.
    const std::string document = (Root / "my letters/a \"b\" $c.tvl").string();
    const TRun launch = RunProgram({"gio", "launch", DesktopEntryPath().string(), document}, environment);
    ASSERT_EQ(launch.Status, 0) << launch.Output;
    // The launcher may return before the program has finished, so this polls for at most 500 times
    // 10 ms, five seconds. If the file never comes, the comparison below reports it.
    for (int i = 0; i < 500 && !fs::exists(argvFile); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A path with a percent sign is started through a link: GLib would
    // refuse it in the entry (see StartablePath).
    const bool linked = folder.find('%') != std::string::npos;
    // Of the three folders only "100% sure %f %%" takes the link. The script's $0 is the path it
    // was started by, so the link's path is expected there and not that of its target.
    const fs::path started = linked ? Folders.DataHome / "tovrell/Tovrell" : program;
    EXPECT_EQ(ReadText(argvFile), started.string() + '\0' + document + '\0');
    if (linked) {
      // The link has to lead to the program of this round.
      EXPECT_EQ(fs::read_symlink(started), program);
    }
  }
}

TEST_F(RegisterFileTypeXdg, DefaultApplicationIsSetAndTheRestOfMimeappsListKept) {
  const std::string entry = "application/x-tovrell-document=tovrell.desktop;";
  struct TCase {
    const char* Name;
    // Without a value there is no file at all, which is not the same as an empty one.
    std::optional<std::string> Before;
    std::string After;
  };
  // Each case gives the file before and the exact bytes after. A new section is set off by a blank
  // line, and a missing final line break is added first. In an existing section our line follows
  // the last entry, before the blank line. In the last case "other.desktop;tovrell.desktop;"
  // becomes "tovrell.desktop;other.desktop;": ours moves to the front without being doubled.
  const std::vector<TCase> cases{
      {"no file", std::nullopt, "[Default Applications]\n" + entry + "\n"},
      {"no section, no final line break", "[Added Associations]\ntext/plain=gedit.desktop;",
       "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n" + entry + "\n"},
      {"section without our type",
       "[Default Applications]\ntext/plain=gedit.desktop;\n\n[Removed "
       "Associations]\nimage/png=gimp.desktop;\n",
       "[Default Applications]\ntext/plain=gedit.desktop;\n" + entry +
           "\n\n[Removed Associations]\nimage/png=gimp.desktop;\n"},
      {"another default kept behind ours",
       "# mine\n[Default "
       "Applications]\napplication/x-tovrell-document=other.desktop;tovrell.desktop;\nx/y=z.desktop\n",
       "# mine\n[Default "
       "Applications]\napplication/x-tovrell-document=tovrell.desktop;other.desktop;\nx/y=z.desktop\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.Name);
    const fs::path list = Folders.ConfigHome / "mimeapps.list";
    // Removes the list alone. The data files of the round before stay, so from the second round on
    // the list must be written even though the rest is already up to date.
    fs::remove(list);
    if (test.Before) WriteText(list, *test.Before);
    Register(Program.string());
    EXPECT_EQ(ReadText(list), test.After);
    // The exact text is not enough: the desktop's own tool must read our entry from it as the
    // default.
    const TRun defaultApp =
        RunProgram({"xdg-mime", "query", "default", std::string(TovrellMimeType)}, Environment());
    EXPECT_EQ(Chomp(defaultApp.Output), TovrellDesktopId);
  }
}

// A link stays a link, also one to a file that does not exist yet: the file
// it names gets the list.
TEST_F(RegisterFileTypeXdg, LinkedMimeappsListStaysALink) {
  const std::string added = "application/x-tovrell-document=tovrell.desktop;\n";
  const fs::path list = Folders.ConfigHome / "mimeapps.list";
  struct TCase {
    // The file the link names, which is to receive the entry.
    fs::path Kept;
    std::string Before;  // empty: the link dangles
    std::string After;
  };
  const TCase cases[] = {
      {Root / "dotfiles/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop;\n",
       "[Default Applications]\ntext/plain=gedit.desktop;\n" + added},
      {Root / "dotfiles/not-yet.list", "", "[Default Applications]\n" + added},
  };
  // Creating a link does not create the folders above it. The target's folder must exist as well,
  // since in the second case nothing else makes it.
  fs::create_directories(Folders.ConfigHome);
  fs::create_directories(Root / "dotfiles");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kept);
    if (!c.Before.empty()) WriteText(c.Kept, c.Before);
    // Removes the link, not the file it leads to.
    fs::remove(list);
    fs::create_symlink(c.Kept, list);
    Register(Program.string());
    // is_symlink looks at the link itself. Writing a new file and renaming it over the list would
    // turn the link into a plain file and leave the user's real list without the entry.
    EXPECT_TRUE(fs::is_symlink(list));
    EXPECT_EQ(ReadText(c.Kept), c.After);
  }
}

// A list only its owner may read stays so.
TEST_F(RegisterFileTypeXdg, PrivateMimeappsListStaysPrivate) {
  const fs::path list = Folders.ConfigHome / "mimeapps.list";
  WriteText(list, "[Default Applications]\ntext/plain=gedit.desktop;\n");
  // Set after writing, as WriteText creates the file with the default permissions.
  fs::permissions(list, fs::perms::owner_read | fs::perms::owner_write);
  Register(Program.string());
  // Shows that the list was really changed. If nothing had been written, unchanged permissions
  // would prove nothing.
  EXPECT_NE(ReadText(list).find("tovrell.desktop"), std::string::npos);
  EXPECT_EQ(fs::status(list).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(RegisterFileTypeXdg, WithoutIconOrCommandOnlyTheTypeIsWritten) {
  // No Wait() here: the checks read just the files, which the registration has written by the time
  // it returns.
  RegisterFileType(Folders, "tvl", TovrellTypeDescription, "", TovrellTypeVerb, "", 0);
  const std::string package = ReadText(Folders.DataHome / "mime/packages/tovrell.xml");
  EXPECT_NE(package.find("<glob pattern=\"*.tvl\"/>"), std::string::npos) << package;
  EXPECT_EQ(package.find("<icon"), std::string::npos) << package;
  // Without a command there is nothing to start, so there is no entry and no default application
  // that would name it.
  EXPECT_FALSE(fs::exists(DesktopEntryPath()));
  EXPECT_FALSE(fs::exists(Folders.ConfigHome / "mimeapps.list"));
  EXPECT_FALSE(fs::exists(Folders.DataHome / "icons"));
}

// Runs the registration in a child process as an unprivileged user (root
// writes anywhere), and returns the error text it met, or "" for none.
std::string RegistrationErrorAsUnprivilegedUser(const TXdgFolders& folders, const std::string& command) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  // Giving up root cannot be undone within a process, so a child does it and sends the error text
  // back through the pipe. It leaves through _exit, so that it runs neither the rest of the tests
  // nor the fixture's clean-up.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    constexpr uid_t nobody = 65534;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. A process that was not root to begin with skips all this.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
      ::_exit(2);
    std::string text;
    try {
      RegisterFileType(folders, "tvl", TovrellTypeDescription, command, TovrellTypeVerb, command, 0);
    } catch (const ERegistryException& error) {
      text = error.what();
    }
    (void)!::write(pipeEnds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(count));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that could not give up root exits with 2 and sends no text, which would otherwise look
  // like a registration without an error.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  return text;
}

TEST_F(RegisterFileTypeXdg, FolderThatCannotBeWrittenGivesTheError) {
  // Reading and entering for everyone, writing for nobody: the folder can still be searched, but
  // nothing can be created in it.
  const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

  // A read-only data folder: nothing can be registered.
  fs::create_directories(Folders.DataHome);
  fs::permissions(Folders.DataHome, readOnly);
  EXPECT_EQ(RegistrationErrorAsUnprivilegedUser(Folders, Program.string()),
            "Cannot create folder \"" + (Folders.DataHome / "icons/hicolor/scalable/apps").string() +
                "\". Permission denied");
  // The registration stopped at its first step and left nothing half done.
  EXPECT_TRUE(fs::is_empty(Folders.DataHome));

  // A data folder below a plain file fails for every user, root included.
  const TXdgFolders underFile{Program / "share", Folders.ConfigHome};
  EXPECT_THROW(
      try {
        // The inner handler checks the text and throws the same exception on, so that EXPECT_THROW
        // can check the type.
        RegisterFileType(underFile, "tvl", TovrellTypeDescription, Program.string(), TovrellTypeVerb,
                         Program.string(), 0);
      } catch (const ERegistryException& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create folder \"" +
                                                 (Program / "share/icons/hicolor/scalable/apps").string() +
                                                 "\". Not a directory");
        throw;
      },
      ERegistryException);

  // A read-only configuration folder: the data files written before stay, and
  // the type is known to the desktop all the same.
  fs::permissions(Folders.DataHome, fs::perms::all);
  fs::create_directories(Folders.ConfigHome);
  // The data folder was opened to everyone above because the child may run as another user than
  // the folder's owner. Now the configuration folder is the only obstacle.
  fs::permissions(Folders.ConfigHome, readOnly);
  EXPECT_EQ(
      RegistrationErrorAsUnprivilegedUser(Folders, Program.string()),
      "Cannot create file \"" + (Folders.ConfigHome / "mimeapps.list").string() + "\". Permission denied");
  // The list of defaults comes after the desktop entry, so its failure leaves the entry in place.
  EXPECT_TRUE(fs::exists(DesktopEntryPath()));
  // The failed registration's child refreshed the database in the background.
  for (int i = 0; i < 500 && !fs::exists(Folders.DataHome / "mime/mime.cache"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Not empty, because a zero-length file would be reported as a type of its own.
  WriteText(Root / "x.tvl", "x");
  EXPECT_EQ(
      Chomp(RunProgram({"xdg-mime", "query", "filetype", (Root / "x.tvl").string()}, Environment()).Output),
      TovrellMimeType);
}

// Database helpers that never finish, first on PATH while it lives.
class HungHelpers {
 public:
  // Puts scripts under the helpers' names in `folder` and that folder at the front of PATH. The
  // change holds for the whole process, so the object has to live until the refresh has started
  // its last helper.
  explicit HungHelpers(const fs::path& folder) : Folder(folder) {
    fs::create_directories(folder);
    for (const char* name : {"update-mime-database", "update-desktop-database"}) {
      // Each notes its process id, then sleeps in that process.
      WriteText(folder / name,
                "#!/bin/sh\necho $$ >> '" + (folder / "started").string() + "'\nexec sleep 600\n");
      // A search along PATH passes over files that cannot be executed and would go on to the real
      // helpers.
      fs::permissions(folder / name, fs::perms::owner_all);
    }
    const char* path = std::getenv("PATH");
    SavedPath = path ? path : "/usr/bin:/bin";
    ::setenv("PATH", (folder.string() + ":" + SavedPath).c_str(), 1);
  }
  // Later tests in this process need the real helpers again.
  ~HungHelpers() { ::setenv("PATH", SavedPath.c_str(), 1); }

  // Returns the process ids in the order the helpers started, since each script appends its own
  // line. Reading stops at the first thing that is not a number, normally the end of the file.
  std::vector<pid_t> Started() const {
    std::vector<pid_t> pids;
    std::istringstream lines(ReadText(Folder / "started"));
    for (pid_t pid; lines >> pid;) pids.push_back(pid);
    return pids;
  }

  fs::path Folder;
  std::string SavedPath;
};

TEST_F(RegisterFileTypeXdg, HungDatabaseHelpersHoldNothingUpAndAreKilledAtTheTimeLimit) {
  // Made before the registration, which would otherwise find the real helpers.
  const HungHelpers helpers(Root / "hung");
  constexpr auto limit = std::chrono::milliseconds(1500);
  // Taken before the registration starts, so the time measured below cannot come out shorter than
  // the waiting itself.
  const auto start = std::chrono::steady_clock::now();
  TDatabaseRefresh refresh = RegisterFileType(Folders, "tvl", TovrellTypeDescription, Program.string(),
                                              TovrellTypeVerb, Program.string(), 0, limit);
  // A helper sleeps for 600 seconds and is stopped after 1.5 at the earliest, so returning sooner
  // shows that none was waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - start, limit) << "the registration waited for a helper";
  EXPECT_TRUE(fs::exists(DesktopEntryPath())) << "the files are written on return";

  refresh.Wait();
  const auto waited = std::chrono::steady_clock::now() - start;
  // The limit holds for each helper and they run one after the other, so at least 3 seconds must
  // pass. The upper bound of 8 leaves room for a slow machine but not for a helper that runs on.
  EXPECT_GE(waited, 2 * limit) << "each helper gets its time";
  EXPECT_LT(waited, 2 * limit + std::chrono::seconds(5));
  const std::vector<pid_t> started = helpers.Started();
  ASSERT_EQ(started.size(), 2u) << "both helpers ran, one after the other";
  // Signal 0 sends nothing and just asks whether the process exists. One that was killed but not
  // yet waited for still does, so this also checks that the helpers were reaped.
  for (const pid_t pid : started)
    EXPECT_NE(::kill(pid, 0), 0) << "helper " << pid << " still exists, killed but not reaped or not killed";
}

TEST(XdgFoldersFromEnvironment, FollowsTheBaseDirectoryRules) {
  struct TCase {
    // Null leaves the variable unset, while "" sets it to an empty text. Both must lead to the
    // default below HOME, and so must a relative path.
    const char* DataHome;
    const char* ConfigHome;
    fs::path ExpectedData;
    fs::path ExpectedConfig;
  };
  const std::vector<TCase> cases{
      {nullptr, nullptr, "/home/u/.local/share", "/home/u/.config"},
      {"/d", "/c", "/d", "/c"},
      {"", "", "/home/u/.local/share", "/home/u/.config"},
      {"relative/data", "relative", "/home/u/.local/share", "/home/u/.config"},
  };
  // Copies the value, because the pointer from getenv may no longer be valid once the variable is
  // changed.
  const auto keep = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  // Sets the variable, or removes it when there is no value. The loop uses it to set up each case,
  // the end of the test to put the old state back.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  };
  // Saved before the first change. The variables belong to the whole process, and other tests
  // depend on them.
  const auto home = keep("HOME"), data = keep("XDG_DATA_HOME"), config = keep("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/u", 1);
  for (const auto& test : cases) {
    restore("XDG_DATA_HOME", test.DataHome ? std::optional<std::string>(test.DataHome) : std::nullopt);
    restore("XDG_CONFIG_HOME", test.ConfigHome ? std::optional<std::string>(test.ConfigHome) : std::nullopt);
    const TXdgFolders folders = XdgFoldersFromEnvironment();
    // EXPECT and not ASSERT: a failure must not skip the lines that restore the environment.
    EXPECT_EQ(folders.DataHome, test.ExpectedData);
    EXPECT_EQ(folders.ConfigHome, test.ExpectedConfig);
  }
  restore("HOME", home);
  restore("XDG_DATA_HOME", data);
  restore("XDG_CONFIG_HOME", config);
}

}  // namespace
