// tovrell-cli: the envelope engine without a window.

#include "CommandLine.h"
#include "ExceptionText.h"
#include "TovrellVersion.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace tovrell {

namespace {

void PrintHelp(std::FILE* out) {
  std::fprintf(out, "Usage: tovrell-cli COMMAND ARGUMENTS\n\nCommands:\n");
  for (const Command& command : Commands())
    std::fprintf(out, "  %s %s\n      %s\n", command.name, command.usage, command.summary);
  std::fprintf(out, "\n  --help\n      show this text\n  --version\n      show the version\n");
}

// The usage of one command, as `COMMAND --help` shows it.
void PrintCommandHelp(const Command& command) {
  std::printf("Usage: tovrell-cli %s %s\n\n  %s\n", command.name, command.usage, command.summary);
}

bool AsksForHelp(const std::vector<std::string>& args) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    if (args[i] == "--help" || args[i] == "-h") return true;
  return false;
}

// The tool's standard error carries its own messages only: Qt's notes (about
// the session's runtime folder, fonts, plugins) mean nothing to a script.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "tovrell-cli: %s\n", message.toLocal8Bit().constData());
  std::abort();
}

int Fail(const char* text, int code) {
  std::fprintf(stderr, "tovrell-cli: %s\n", text);
  return code;
}

}  // namespace

}  // namespace tovrell

using namespace tovrell;

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tovrell-cli %s\n", tovrell::Version);
    return 0;
  }
  qInstallMessageHandler(DropQtMessages);
  // Text needs fonts, hence a GUI application, but never a display.
  bool platformGiven = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "-platform") == 0) platformGiven = true;
  if (!platformGiven) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
#ifdef SIGXFSZ
  // Past a file-size limit a write then fails with its reason, and the output
  // is left as it was, instead of the tool being killed half way.
  std::signal(SIGXFSZ, SIG_IGN);
#endif

  // The arguments as the system gave them (Qt has taken its own out): file
  // names are bytes, which decoding by the locale could alter.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    PrintHelp(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    PrintHelp(stdout);
    return 0;
  }
  for (const Command& command : Commands()) {
    if (args[0] != command.name) continue;
    if (AsksForHelp(args)) {
      PrintCommandHelp(command);
      return 0;
    }
    try {
      const CommandArguments parsed =
          ParseArguments({args.begin() + 1, args.end()}, command.options, command.positionalCount,
                         command.flags, command.optionalPositionals);
      return command.run(parsed);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "tovrell-cli: %s\nUsage: tovrell-cli %s %s\n", e.what(), command.name,
                   command.usage);
      return 2;
    } catch (...) {
      return Fail(tovrell::ExceptionText(std::current_exception()).c_str(), 1);
    }
  }
  return Fail(("unknown command " + args[0] + " (see --help)").c_str(), 2);
}
