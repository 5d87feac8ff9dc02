#pragma once
// What every command of tovrell-cli shares: its arguments split into
// positionals and options, the error that means "wrong usage", and the way a
// document is loaded from a path given on the command line.

#include "Document.h"
#include "DocumentCodec.h"
#include "Errors.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovrell {

// Wrong usage: unknown command or option, missing or extra arguments.
// Reported with a pointer to --help and exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file named on the command line: the bytes the user gave, which on Linux
// are the file's name whatever the locale makes of them. "-" stands for the
// standard input or output.
using TFileArgument = std::string;

struct CommandArguments {
  std::vector<TFileArgument> positionals;
  QHash<QString, QString> options;  // "--surface" -> "print"; a repeated option's last value
  // Every option in the order given, as the command line's bytes, for
  // commands whose options are a list of changes.
  std::vector<std::pair<std::string, std::string>> ordered;
  bool has(const QString& option) const { return options.contains(option); }
  // The last value of `option` as the command line's bytes (file names), or `otherwise`.
  std::string bytesOf(std::string_view option, std::string otherwise = {}) const {
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
      if (it->first == option) return it->second;
    return otherwise;
  }
};

// Splits `args` (the command line's own bytes); every option takes a value
// ("--name value" or "--name=value") and must be one of `knownOptions`, but
// for `flags`, which take none; "--" ends the options. Requires
// `positionalCount` positionals, and takes up to `optionalPositionals` more.
CommandArguments ParseArguments(const std::vector<std::string>& args, const QStringList& knownOptions,
                                int positionalCount, const QStringList& flags = {},
                                int optionalPositionals = 0);

// The error of an output that could not be written: "cannot write PATH: reason".
ECannotWrite CannotWrite(const TFileArgument& path, const std::string& reason);

// Rethrows the failure being handled as "cannot read PATH: reason".
[[noreturn]] void ThrowCannotRead(const TFileArgument& path);

// Writes a command's output file through the program's one file writer: the
// file is complete or as it was before. Throws CannotWrite's error.
void WriteOutput(const TFileArgument& path, const QByteArray& bytes);
void WriteOutput(const TFileArgument& path, std::string_view bytes);

// The whole of an input file named on the command line ("-": standard input).
// Inputs that cannot be read, here and below, fail as ThrowCannotRead.
QByteArray ReadInput(const TFileArgument& path);

// Writes a document to `path`, as the window saves one.
void WriteDocumentOutput(const TFileArgument& path, const TDocument& doc);

// Reads the document at `path` as the window opens one: the picture counts as
// loaded from then on.
TDocument LoadDocument(const TFileArgument& path);

// The blocks and the picture's size of the document at `path`, checked as
// LoadDocument checks it, without reading the pixels of a file on disk.
TDocumentHead LoadDocumentHead(const TFileArgument& path);

struct Command {
  const char* name;
  const char* usage;    // arguments after the name
  const char* summary;  // one line for --help
  int (*run)(const CommandArguments& args);
  QStringList options;
  int positionalCount;
  QStringList flags = {};
  int optionalPositionals = 0;
};

// Every command the tool knows, in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace tovrell
