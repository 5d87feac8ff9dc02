#include "RegisterFileTypeXdg.h"

#include "Errors.h"
#include "FileWriter.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tovrell {

namespace fs = std::filesystem;

TDatabaseRefresh::TDatabaseRefresh(TDatabaseRefresh&& other) noexcept
    : done_(std::exchange(other.done_, -1)) {}

TDatabaseRefresh& TDatabaseRefresh::operator=(TDatabaseRefresh&& other) noexcept {
  std::swap(done_, other.done_);
  return *this;
}

TDatabaseRefresh::~TDatabaseRefresh() {
  if (done_ >= 0) ::close(done_);
}

void TDatabaseRefresh::Wait() {
  if (done_ < 0) return;
  char byte;
  while (::read(done_, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(std::exchange(done_, -1));
}

namespace {

[[noreturn]] void Fail(const char* what, const fs::path& path, int error) {
  throw ERegistryException(std::string(what) + " \"" + path.string() + "\". " + std::strerror(error));
}

// The file's contents, or nothing with errno telling why.
std::optional<std::string> ReadFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count > 0) {
      contents.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      break;
    } else if (errno != EINTR) {
      const int readError = errno;
      ::close(fd);
      errno = readError;
      return std::nullopt;
    }
  }
  ::close(fd);
  return contents;
}

// Leaves a file that already holds `contents` untouched (not even its time
// stamps), so that starting the program again costs nothing and wakes no
// file watcher. Otherwise the file is replaced through the program's one
// writer: readers never see half a file, a private file stays private, and
// users who keep their settings elsewhere and link to them keep the link.
// Returns whether the file changed.
bool WriteFileIfChanged(const fs::path& path, std::string_view contents) {
  // A file that cannot be read counts as different: the write then reports it.
  if (const auto current = ReadFile(path); current && *current == contents) return false;

  const fs::path folder = path.parent_path();
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) Fail("Cannot create folder", folder, error.value());
  try {
    tovrell::WriteFileAtomically(path, contents);
  } catch (const EInOutError& writeError) {
    // The system's own words where there are some, as for the folders.
    if (writeError.OsError != 0) Fail("Cannot create file", path, writeError.OsError);
    throw ERegistryException("Cannot create file \"" + path.string() + "\". " + writeError.what());
  }
  return true;
}

// Runs one helper in a process group of its own and waits for it for at most
// `timeLimit`; past it the whole group is killed and reaped. Runs in the
// helpers' own forked process (see StartHelpers): async-signal-safe calls only.
void RunBounded(char* const* argv, std::chrono::milliseconds timeLimit) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    ::execvp(argv[0], argv);
    ::_exit(127);
  }
  if (pid < 0) return;
  ::setpgid(pid, pid);  // also here, so the group exists whichever runs first
  timespec started{};
  ::clock_gettime(CLOCK_MONOTONIC, &started);
  for (;;) {
    const pid_t ended = ::waitpid(pid, nullptr, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto elapsed = std::chrono::seconds(now.tv_sec - started.tv_sec) +
                         std::chrono::nanoseconds(now.tv_nsec - started.tv_nsec);
    if (elapsed >= timeLimit) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      return;
    }
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// Runs the helpers one after the other, directly (no shell), in a process of
// their own that nobody waits for: they only refresh caches, so a missing,
// failing or hung one must neither fail the registration nor hold up the
// program. That process is orphaned at once, so the system reaps it.
TDatabaseRefresh StartHelpers(const std::vector<std::vector<std::string>>& commands,
                              std::chrono::milliseconds timeLimit) {
  if (commands.empty()) return {};
  // Everything is prepared before the fork: after it, in a program with
  // threads, only async-signal-safe calls are allowed.
  std::vector<std::vector<char*>> argvs;
  for (const auto& command : commands) {
    auto& argv = argvs.emplace_back();
    for (const auto& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
  }
  int done[2];
  if (::pipe2(done, O_CLOEXEC) != 0) return {};
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t middle = ::fork();
  if (middle == 0) {
    if (::fork() != 0) ::_exit(0);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGCHLD, &defaultAction, nullptr);
    ::close(done[0]);
    // The helpers' notes are meant for a terminal, which a program started
    // from the desktop does not have; nor may this process keep the
    // program's own output open, which whoever reads it would wait for.
    if (devNull >= 0) {
      ::dup2(devNull, STDIN_FILENO);
      ::dup2(devNull, STDOUT_FILENO);
      ::dup2(devNull, STDERR_FILENO);
    }
    for (const auto& argv : argvs) RunBounded(argv.data(), timeLimit);
    ::_exit(0);  // closes the pipe's end: the refresh is over
  }
  ::close(done[1]);
  if (devNull >= 0) ::close(devNull);
  if (middle < 0) {
    ::close(done[0]);
    return {};
  }
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  return TDatabaseRefresh(done[0]);
}

std::string XmlEscape(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&apos;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The escapes of a desktop entry's string values; a line break in a value
// would otherwise end the key.
std::string DesktopEscape(std::string_view text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': escaped += "\\\\"; break;
      case '\n': escaped += "\\n"; break;
      case '\t': escaped += "\\t"; break;
      case '\r': escaped += "\\r"; break;
      case ' ': escaped += i == 0 ? "\\s" : " "; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string MimePackage(const std::string& extension, const std::string& description, bool withIcon) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"" +
      std::string(TovrellMimeType) +
      "\">\n"
      "    <comment>" +
      XmlEscape(description) + "</comment>\n";
  // The program's own type is named in Russian, as its window is; other
  // desktops read the English name, a Russian or Ukrainian one their own.
  if (description == TovrellTypeDescription)
    xml = xml.substr(0, xml.rfind("    <comment>")) + "    <comment>" +
          XmlEscape(TovrellTypeDescriptionEnglish) + "</comment>\n    <comment xml:lang=\"ru\">" +
          XmlEscape(description) + "</comment>\n    <comment xml:lang=\"uk\">" +
          XmlEscape(TovrellTypeDescriptionUkrainian) + "</comment>\n";
  if (withIcon) xml += "    <icon name=\"" + std::string(TovrellDocumentIconName) + "\"/>\n";
  xml += "    <glob pattern=\"*." + XmlEscape(extension) +
         "\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
  return xml;
}

// GLib and KIO look for the program of an Exec line before they undo its "%%"
// escapes, so they refuse an entry whose program path holds a percent sign,
// however correctly it is written. Such a program is started through a link
// without one.
fs::path StartablePath(const fs::path& program, const fs::path& dataHome) {
  const fs::path link = dataHome / "tovrell/Tovrell";
  if (program.string().find('%') == std::string::npos || link.string().find('%') != std::string::npos)
    return program;
  std::error_code error;
  if (fs::read_symlink(link, error) == program && !error) return link;
  fs::create_directories(link.parent_path(), error);
  if (error) Fail("Cannot create folder", link.parent_path(), error.value());
  const std::string temporary = link.string() + ".new";
  ::unlink(temporary.c_str());
  if (::symlink(program.c_str(), temporary.c_str()) != 0) Fail("Cannot create file", link, errno);
  if (::rename(temporary.c_str(), link.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary.c_str());
    Fail("Cannot create file", link, renameError);
  }
  return link;
}

// The installed entry, naming `program`; without an icon its Icon line goes.
std::string DesktopEntry(const fs::path& program, bool withIcon) {
  constexpr std::string_view execLine = "Exec=@TOVRELL_DESKTOP_EXEC@ %f\n";
  std::string entry;
  for (std::size_t start = 0; start < TovrellDesktopEntryTemplate.size();) {
    auto end = TovrellDesktopEntryTemplate.find('\n', start);
    end = end == std::string_view::npos ? TovrellDesktopEntryTemplate.size() : end + 1;
    const std::string_view line = TovrellDesktopEntryTemplate.substr(start, end - start);
    start = end;
    if (line == execLine)
      entry += "Exec=" + DesktopExecValue(program.string()) + "\n";
    else if (withIcon || !line.starts_with("Icon="))
      entry += line;
  }
  return entry;
}

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// mimeapps.list with our entry first in the type's default list. Every other
// line stays as it was; a file that already says so comes back unchanged.
std::string WithDefaultApplication(const std::string& list) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < list.size();) {
    auto end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    lines.push_back(list.substr(start, end - start));
    start = end + 1;
  }

  const std::string key(TovrellMimeType);
  const std::string wanted = key + "=" + std::string(TovrellDesktopId) + ";";
  std::optional<std::size_t> sectionEnd;  // where a new line would go in the section
  bool inSection = false;
  bool seenSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string line = Trim(lines[i]);
    if (line.starts_with('[')) {
      inSection = !seenSection && line == "[Default Applications]";
      seenSection = seenSection || inSection;
      if (inSection) sectionEnd = i + 1;
      continue;
    }
    if (!inSection) continue;
    if (!line.empty() && !line.starts_with('#')) sectionEnd = i + 1;
    const auto equals = line.find('=');
    if (equals == std::string::npos || Trim(line.substr(0, equals)) != key) continue;
    // Other applications the user chose stay behind ours as fallbacks.
    std::string value = wanted;
    const std::string others = line.substr(equals + 1);
    for (std::size_t start = 0; start < others.size();) {
      auto end = others.find(';', start);
      if (end == std::string::npos) end = others.size();
      const std::string id = Trim(others.substr(start, end - start));
      if (!id.empty() && id != TovrellDesktopId) value += id + ";";
      start = end + 1;
    }
    if (lines[i] == value) return list;
    lines[i] = value;
    sectionEnd.reset();
    break;
  }

  if (sectionEnd) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*sectionEnd), wanted);
  } else if (!seenSection) {
    while (!lines.empty() && Trim(lines.back()).empty()) lines.pop_back();
    if (!lines.empty()) lines.emplace_back();
    lines.emplace_back("[Default Applications]");
    lines.push_back(wanted);
  }
  std::string result;
  for (const auto& line : lines) result += line + "\n";
  return result;
}

fs::path FolderFromEnvironment(const char* variable, const fs::path& home, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && *value && fs::path(value).is_absolute()) return value;
  return home / fallback;
}

}  // namespace

std::string DesktopExecValue(std::string_view executable) {
  // Quoting is only used where needed: some readers of desktop entries take
  // the first word of Exec as the program without undoing quotes.
  constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
  const bool quote = executable.empty() || executable.find_first_of(reserved) != std::string_view::npos;
  std::string argument;
  if (quote) argument += '"';
  for (const char c : executable) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) argument += '\\';
    argument += c;
    // A percent sign would otherwise start a field code.
    if (c == '%') argument += '%';
  }
  if (quote) argument += '"';
  // Field codes are expanded after quotes are undone, and quotes after the
  // string escapes: hence the escapes go on last.
  return DesktopEscape(argument) + " %f";
}

TXdgFolders XdgFoldersFromEnvironment() {
  fs::path home;
  if (const char* value = std::getenv("HOME"); value && *value) {
    home = value;
  } else if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
    home = user->pw_dir;
  } else {
    throw ERegistryException("Cannot find the home folder");
  }
  return {FolderFromEnvironment("XDG_DATA_HOME", home, ".local/share"),
          FolderFromEnvironment("XDG_CONFIG_HOME", home, ".config")};
}

TDatabaseRefresh RegisterFileType(const TXdgFolders& folders, const std::string& extension,
                                  const std::string& description, const std::string& iconFile,
                                  const std::string& /*verb*/, const std::string& command, int /*iconIndex*/,
                                  std::chrono::milliseconds helperTimeLimit) {
  const bool withIcon = !iconFile.empty();
  const fs::path mimeFolder = folders.DataHome / "mime";
  const fs::path applicationsFolder = folders.DataHome / "applications";
  bool mimeChanged = false;
  bool entryChanged = false;

  // Caches are refreshed for whatever was written, also when a later file
  // fails: the next start would find those files unchanged and skip it.
  const auto refresh = [&] {
    std::vector<std::vector<std::string>> helpers;
    std::error_code error;
    if (mimeChanged || !fs::exists(mimeFolder / "mime.cache", error))
      helpers.push_back({"update-mime-database", mimeFolder.string()});
    if (entryChanged) helpers.push_back({"update-desktop-database", applicationsFolder.string()});
    return StartHelpers(helpers, helperTimeLimit);
  };
  try {
    if (withIcon) {
      const fs::path icons = folders.DataHome / "icons/hicolor/scalable";
      WriteFileIfChanged(icons / "apps" / (std::string(TovrellIconName) + ".svg"), TovrellIconSvg);
      WriteFileIfChanged(icons / "mimetypes" / (std::string(TovrellDocumentIconName) + ".svg"),
                         TovrellDocumentIconSvg);
    }
    mimeChanged = WriteFileIfChanged(mimeFolder / "packages/tovrell.xml",
                                     MimePackage(extension, description, withIcon));
    if (!command.empty()) {
      const fs::path program = StartablePath(fs::absolute(command), folders.DataHome);
      entryChanged =
          WriteFileIfChanged(applicationsFolder / TovrellDesktopId, DesktopEntry(program, withIcon));
      const fs::path list = folders.ConfigHome / "mimeapps.list";
      const auto current = ReadFile(list);
      if (!current && errno != ENOENT) Fail("Cannot open file", list, errno);
      WriteFileIfChanged(list, WithDefaultApplication(current.value_or("")));
    }
  } catch (...) {
    refresh();
    throw;
  }
  return refresh();
}

void RegisterFileType(const std::string& extension, const std::string& description,
                      const std::string& iconFile, const std::string& verb, const std::string& command,
                      int iconIndex) {
  RegisterFileType(XdgFoldersFromEnvironment(), extension, description, iconFile, verb, command, iconIndex);
}

}  // namespace tovrell
