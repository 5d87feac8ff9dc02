#include "CommandLine.h"

#include "DocumentFile.h"
#include "Errors.h"
#include "FileWriter.h"


#include <string_view>

CommandArguments ParseArguments(const QStringList& args, const QStringList& knownOptions,
                                int positionalCount) {
  CommandArguments parsed;
  bool optionsEnded = false;  // after "--" everything is a path, whatever it looks like
  for (int i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!optionsEnded && arg == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    if (optionsEnded || !arg.startsWith(QLatin1String("--"))) {
      parsed.positionals << arg;
      continue;
    }
    QString name = arg;
    QString value;
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      name = arg.left(eq);
      value = arg.mid(eq + 1);
    } else {
      if (!knownOptions.contains(name)) throw UsageError("unknown option " + name.toStdString());
      if (i + 1 >= args.size()) throw UsageError("option " + name.toStdString() + " needs a value");
      value = args[++i];
    }
    if (!knownOptions.contains(name)) throw UsageError("unknown option " + name.toStdString());
    parsed.options.insert(name, value);
  }
  if (parsed.positionals.size() < positionalCount) throw UsageError("missing argument");
  if (parsed.positionals.size() > positionalCount)
    throw UsageError("unexpected argument " + parsed.positionals[positionalCount].toStdString());
  return parsed;
}

std::runtime_error CannotWrite(const QString& path, const std::string& reason) {
  return std::runtime_error("cannot write " + path.toStdString() + ": " + reason);
}

void WriteOutput(const QString& path, const QByteArray& bytes) {
  try {
    tovrell::WriteFileAtomically(ToPath(path), std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const EInOutError& e) {
    throw CannotWrite(path, e.what());
  }
}

TDocument LoadDocument(const QString& path) {
  TDocument doc;
  ReadDocument(ToPath(path), doc);
  doc.PictureLoaded = true;
  return doc;
}
