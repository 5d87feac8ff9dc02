#pragma once
// What every command of tovrell-cli shares: its arguments split into
// positionals and options, the error that means "wrong usage", and the way a
// document is loaded from a path given on the command line.

#include "Document.h"
#include "OsPath.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Wrong usage: unknown command or option, missing or extra arguments.
// Reported with a pointer to --help and exit code 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct CommandArguments {
  QStringList positionals;
  QHash<QString, QString> options;  // "--surface" -> "print"
};

// Splits `args`; every option takes a value ("--name value" or "--name=value")
// and must be one of `knownOptions`; "--" ends the options. Requires exactly
// `positionalCount` positionals.
CommandArguments ParseArguments(const QStringList& args, const QStringList& knownOptions,
                                int positionalCount);

// Every command names its files' paths the way the window does.
using tovrell::ToPath;

// The error of an output that could not be written: "cannot write PATH: reason".
std::runtime_error CannotWrite(const QString& path, const std::string& reason);

// Writes a command's output file through the program's one file writer: the
// file is complete or as it was before. Throws CannotWrite's error.
void WriteOutput(const QString& path, const QByteArray& bytes);

// Reads the document at `path` as the window opens one: the picture counts as
// loaded from then on.
TDocument LoadDocument(const QString& path);

struct Command {
  const char* name;
  const char* usage;    // arguments after the name
  const char* summary;  // one line for --help
  int (*run)(const CommandArguments& args);
  QStringList options;
  int positionalCount;
};

// Every command the tool knows, in the order --help lists them.
const std::vector<Command>& Commands();
