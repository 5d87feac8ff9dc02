/*
 * Splits a command's raw arguments into positionals and options, and gives the commands a common
 * way to read and write files in which "-" means a standard stream. ParseArguments sorts and
 * counts; it throws UsageError for what does not fit and leaves the meaning of the values to the
 * commands. The reading helpers turn whatever goes wrong into ThrowCannotRead's error. The writing
 * helpers translate EInOutError alone, so other exceptions pass through them unchanged.
 */
#include "CommandLine.h"

#include "DocumentFile.h"
#include "Errors.h"
#include "ExceptionText.h"
#include "FileWriter.h"
#include "OsFile.h"

#include <string_view>
#include <utility>

namespace tovrell {

// Walks the arguments once and checks the number of positionals after the loop, so a bad option is
// reported before a missing argument. With "--page" known, {"a.tvl", "--page=A5", "--", "--x"}
// gives the positionals "a.tvl" and "--x" and one option.
CommandArguments ParseArguments(const std::vector<std::string>& args, const QStringList& knownOptions,
                                int positionalCount, const QStringList& flags, int optionalPositionals) {
  CommandArguments parsed;
  bool optionsEnded = false;  // after "--" everything is a path, whatever it looks like
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The usual short form of the output's option.
    if (!optionsEnded && arg == "-o" && knownOptions.contains(QStringLiteral("--output"))) {
      // The next argument is taken as the value whatever it looks like: "-o --page" names a file
      // "--page".
      if (i + 1 >= args.size()) throw UsageError("option -o needs a value");
      parsed.options.insert(QStringLiteral("--output"), QString::fromLocal8Bit(args[i + 1]));
      parsed.ordered.emplace_back("--output", args[++i]);
      continue;
    }
    // A word with a single dash counts as a positional, which lets "-" through as a path.
    if (optionsEnded || !arg.starts_with("--")) {
      parsed.positionals.push_back(arg);
      continue;
    }
    const std::size_t eq = arg.find('=');
    // Without "=", eq is npos and substr takes the whole argument. The split is at the first "=",
    // so "--text=a=b" has the value "a=b".
    const std::string name = arg.substr(0, eq);
    if (flags.contains(QString::fromStdString(name))) {
      if (eq != std::string::npos) throw UsageError("option " + name + " takes no value");
      // For a flag its presence is the information: has() finds the key, and the value stays
      // empty.
      parsed.options.insert(QString::fromStdString(name), QString());
      parsed.ordered.emplace_back(name, std::string());
      continue;
    }
    if (!knownOptions.contains(QString::fromStdString(name))) throw UsageError("unknown option " + name);
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else {
      if (i + 1 >= args.size()) throw UsageError("option " + name + " needs a value");
      value = args[++i];
    }
    // insert replaces an earlier value, while the list below keeps each occurrence in its original
    // bytes.
    parsed.options.insert(QString::fromStdString(name), QString::fromLocal8Bit(value));
    parsed.ordered.emplace_back(name, std::move(value));
  }
  const auto count = static_cast<std::size_t>(positionalCount);
  const auto most = count + static_cast<std::size_t>(optionalPositionals);
  if (parsed.positionals.size() < count) throw UsageError("missing argument");
  // The index most is that of the first positional too many, valid because the size is greater.
  if (parsed.positionals.size() > most) throw UsageError("unexpected argument " + parsed.positionals[most]);
  return parsed;
}

namespace {

constexpr std::string_view StandardStream = "-";

}  // namespace

ECannotWrite CannotWrite(const TFileArgument& path, const std::string& reason) { return {path, reason}; }

// Call this from inside a catch block: the reason comes from the exception being handled at that
// moment.
[[noreturn]] void ThrowCannotRead(const TFileArgument& path) {
  throw ECannotRead(path, ExceptionText(std::current_exception()));
}

void WriteOutput(const TFileArgument& path, const QByteArray& bytes) {
  WriteOutput(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

void WriteOutput(const TFileArgument& path, std::string_view contents) {
  try {
    if (path == StandardStream) {
      tovrell::TOsFile out = tovrell::TOsFile::StandardStream(1);
      tovrell::WriteOpenFile(out, contents);
      // Closing belongs inside the try, so that an EInOutError raised here is reported with the
      // path too.
      out.close();
    } else {
      tovrell::WriteFileAtomically(path, contents);
    }
  } catch (const EInOutError& e) {
    throw CannotWrite(path, e.what());
  }
}

QByteArray ReadInput(const TFileArgument& path) {
  try {
    tovrell::TOsFile file =
        path == StandardStream ? tovrell::TOsFile::StandardStream(0) : tovrell::TOsFile::OpenForReading(path);
    QByteArray bytes;
    char chunk[65536];
    while (const std::size_t n = file.read(chunk, sizeof chunk))
      bytes.append(chunk, static_cast<qsizetype>(n));
    return bytes;
  } catch (...) {
    ThrowCannotRead(path);
  }
}

void WriteDocumentOutput(const TFileArgument& path, const TDocument& doc) {
  try {
    if (path != StandardStream) return WriteDocumentFile(path, doc.Blocks, doc.Picture);
    tovrell::TOsFile out = tovrell::TOsFile::StandardStream(1);
    WriteDocumentFile(out, doc.Blocks, doc.Picture);
    out.close();
  } catch (const EInOutError& e) {
    throw CannotWrite(path, e.what());
  }
}

TDocument LoadDocument(const TFileArgument& path) {
  try {
    TDocument doc;
    if (path == StandardStream) {
      tovrell::TOsFile in = tovrell::TOsFile::StandardStream(0);
      TDocumentContents contents = ReadDocumentFile(in);
      doc.Blocks = contents.Blocks;
      doc.Picture = std::move(contents.Picture);
    } else {
      ReadDocument(path, doc);
    }
    // Set for both sources, the stream and the path.
    doc.PictureLoaded = true;
    return doc;
  } catch (...) {
    ThrowCannotRead(path);
  }
}

TDocumentHead LoadDocumentHead(const TFileArgument& path) {
  try {
    if (path != StandardStream) return ReadDocumentHead(path);
    tovrell::TOsFile in = tovrell::TOsFile::StandardStream(0);
    return ReadDocumentHead(in);
  } catch (...) {
    ThrowCannotRead(path);
  }
}

}  // namespace tovrell
