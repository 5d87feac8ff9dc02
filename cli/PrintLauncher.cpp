// tovrell-cli's print command: the tool itself never loads the printing
// libraries (Qt's print support, CUPS and what they pull in), which would
// more than double the start of every other command. Printing is left to a
// helper built from the same commands plus printing, which replaces this
// process, so its output, errors and exit code are the command's own.

#include "PrintCommands.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace tovrell {

namespace {

// Beside the tool in the build tree; under libexec once installed.
std::string HelperPath() {
  const QString folder = QCoreApplication::applicationDirPath();
  const QString beside = folder + QStringLiteral("/" TOVRELL_PRINT_HELPER_NAME);
  if (QFileInfo(beside).isExecutable()) return beside.toStdString();
  return (folder + QStringLiteral("/" TOVRELL_PRINT_HELPER_FROM_BINDIR "/" TOVRELL_PRINT_HELPER_NAME))
      .toStdString();
}

bool IsFlagOf(const char* command, const std::string& option) {
  for (const Command& known : Commands())
    if (std::strcmp(known.name, command) == 0) return known.flags.contains(QString::fromStdString(option));
  return false;
}

// Runs `command` with `args` in the helper, which replaces this process.
[[noreturn]] void RunInHelper(const char* command, const CommandArguments& args) {
  const std::string helper = HelperPath();
  std::vector<std::string> words{helper, command};
  // As given, in order and as bytes; a flag has no value to pass.
  for (const auto& [name, value] : args.ordered) {
    words.push_back(name);
    if (!IsFlagOf(command, name)) words.push_back(value);
  }
  words.emplace_back("--");
  words.insert(words.end(), args.positionals.begin(), args.positionals.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(helper.c_str(), argv.data());
  throw std::runtime_error("cannot run the print helper " + helper + ": " + std::strerror(errno));
}

}  // namespace

int PrintCommand(const CommandArguments& args) { RunInHelper("print", args); }

std::shared_ptr<TPageJob> OpenPrintJob(const char* command, const CommandArguments& args,
                                       const TPagePlacement&, const QString&) {
  RunInHelper(command, args);
}

}  // namespace tovrell
