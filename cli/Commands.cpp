// The commands of tovrell-cli. Each is one function from its parsed
// arguments to an exit code; errors travel as exceptions to main.

#include "CommandLine.h"
#include "Cp1251Text.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "PngLevel.h"
#include "MergeCommand.h"
#include "PrintCommands.h"
#include "ScriptCommands.h"
#include "Thumbnail.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace tovrell {

namespace {

// InitialiseDocument fills the document from the default font record before anything is written.
// The command table asks for one positional, so positionals[0] exists by the time this runs.
int NewCommand(const CommandArguments& args) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  WriteDocumentOutput(args.positionals[0], doc);
  return 0;
}

// The names are compared with their case, so "Print" is refused like any other unknown word. A
// missing --surface counts as preview.
QSize SurfaceSize(const CommandArguments& args) {
  const QString surface = args.options.value(QStringLiteral("--surface"), QStringLiteral("preview"));
  if (surface == QLatin1String("preview")) return PreviewSurfaceSize;
  if (surface == QLatin1String("print")) return PrintSurfaceSize;
  throw UsageError("--surface must be preview or print, not " + surface.toStdString());
}

// The image is encoded in memory first, so a failed encoding is reported before the output file is
// touched. WriteOutput then gets the complete bytes in one call.
void WritePng(const QImage& image, const TFileArgument& out) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setCompression(PngCompressionLevel);
  if (!writer.write(image)) throw CannotWrite(out, writer.errorString().toStdString());
  WriteOutput(out, png);
}

// The name of the output chooses the format. For a PDF the arguments go on whole, and none of the
// checks below apply to it.
int RenderCommand(const CommandArguments& args) {
  if (IsPdfPath(QString::fromLocal8Bit(args.positionals[1]))) return RenderPdfCommand(args);
  // The command table lets render take the options of both formats, so those a PNG cannot honour
  // are refused here instead of being silently ignored.
  for (const char* option : {"--page", "--scale", "--offset", "--vector"})
    if (args.has(QLatin1String(option))) throw UsageError(std::string(option) + " applies to PDF output");
  // Settled before the document is loaded, so a wrong --surface is reported as wrong usage even
  // where the document cannot be read.
  const QSize size = SurfaceSize(args);
  const TDocument doc = LoadDocument(args.positionals[0]);
  WritePng(RenderEnvelope(doc, size, EnvelopeTextsOf(doc.Blocks)), args.positionals[1]);
  return 0;
}

int ThumbnailCommand(const CommandArguments& args) {
  bool isNumber = false;
  // toInt clears isNumber for text such as "12px" and for a number too large for an int, so
  // neither passes as a size.
  const int size = QString::fromLocal8Bit(args.positionals[2]).toInt(&isNumber);
  if (!isNumber || size <= 0 || size > MaxThumbnailSize)
    throw UsageError("SIZE must be a number of pixels from 1 to " + std::to_string(MaxThumbnailSize));
  // Declared outside the try block because the rendering below still needs it.
  TDocumentContents contents;
  try {
    contents = ReadForThumbnail(std::filesystem::path(args.positionals[0]));
  } catch (...) {
    // Must be called inside the handler: it rethrows the exception now being handled, with the
    // path added.
    ThrowCannotRead(args.positionals[0]);
  }
  // Outside the try block, so a failed write is not reported as an unreadable document. The
  // contents are moved from and must not be used after this.
  WritePng(RenderThumbnail(std::move(contents), size), args.positionals[1]);
  return 0;
}

// The font's name is stored in Windows-1251 and is decoded because JSON strings are Unicode.
// QJsonObject keeps its keys sorted, so the order here does not set the order of the output.
QJsonObject FontToJson(const TFontRecord& font) {
  return QJsonObject{
      {QStringLiteral("charset"), font.Charset},     {QStringLiteral("color"), font.Color},
      {QStringLiteral("height"), font.Height},       {QStringLiteral("name"), tovrell::FromCp1251(font.Name)},
      {QStringLiteral("size"), font.Size},           {QStringLiteral("bold"), font.Bold},
      {QStringLiteral("italic"), font.Italic},       {QStringLiteral("underline"), font.Underline},
      {QStringLiteral("strikeOut"), font.StrikeOut},
  };
}

// Prints nothing of the pixels, so reads none of them.
int DumpCommand(const CommandArguments& args) {
  const TDocumentHead doc = LoadDocumentHead(args.positionals[0]);
  QJsonArray blocks;
  // Blocks are indexed from 1, so the loop includes BlockCount and k serves as the printed number
  // unchanged.
  for (int k = 1; k <= BlockCount; ++k) {
    const TTextBlock& block = doc.Blocks[k];
    blocks.append(QJsonObject{
        {QStringLiteral("number"), k},
        {QStringLiteral("align"), block.Align},
        {QStringLiteral("top"), block.Top},
        {QStringLiteral("text"), tovrell::FromCp1251(block.Text)},
        {QStringLiteral("font"), FontToJson(block.Font)},
    });
  }
  const QJsonObject root{
      {QStringLiteral("blocks"), blocks},
      {QStringLiteral("picture"),
       QJsonObject{{QStringLiteral("width"), doc.Width}, {QStringLiteral("height"), doc.Height}}},
  };
  const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Indented);
  // toJson gives UTF-8 bytes, written by their length with no conversion to the locale.
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return 0;
}

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. Main
// finds a command here by name and passes its options, flags and counts to ParseArguments before
// running it. An option a command reads must therefore be listed in its entry, and its positional
// count must cover each index it uses unchecked.
const std::vector<Command>& Commands() {
  // After the function come the options with a value, the required positionals, the flags and the
  // optional positionals. Merge has 1 required and 2 optional, which covers --columns DATA (1),
  // DOC DATA with --print or --tvl (2) and DOC DATA OUT.pdf (3).
  static const std::vector<Command> commands{
      {"new", "OUT.tvl", "write a new, empty document", NewCommand, {}, 1},
      {"render",
       "DOC.tvl OUT.png [--surface preview|print] | DOC.tvl OUT.pdf [--page A4|Letter|...] "
       "[--scale fit|actual] [--offset X,Y] [--vector]",
       "draw the envelope to a PNG image, 597x1100 (preview, the default) or 598x1101 (print), "
       "or to a PDF of the page a print produces (A4 unless --page names another size); --vector draws "
       "it sharp: the outline as lines, the texts as text, the picture without loss",
       RenderCommand,
       {QStringLiteral("--surface"), QStringLiteral("--page"), QStringLiteral("--scale"),
        QStringLiteral("--offset")},
       2,
       {QStringLiteral("--vector")}},
      {"thumbnail",
       "DOC.tvl OUT.png SIZE",
       "draw the envelope scaled to fit SIZE x SIZE pixels to a PNG image, as file managers show it",
       ThumbnailCommand,
       {},
       3},
      {"dump", "DOC.tvl", "print the document as JSON", DumpCommand, {}, 1},
      {"set",
       SetUsage,
       SetSummary,
       SetCommand,
       {QStringLiteral("--output"), QStringLiteral("--text"), QStringLiteral("--align"),
        QStringLiteral("--top"), QStringLiteral("--font"), QStringLiteral("--picture")},
       1},
      {"apply",
       "DOC.tvl CHANGES.json [-o OUT.tvl]",
       ApplySummary,
       ApplyCommand,
       {QStringLiteral("--output")},
       2},
      {"merge",
       MergeUsage,
       MergeSummary,
       MergeCommand,
       {QStringLiteral("--page"), QStringLiteral("--scale"), QStringLiteral("--offset"),
        QStringLiteral("--tvl"), QStringLiteral("--rows"), QStringLiteral("--printer"),
        QStringLiteral("--encoding"), QStringLiteral("--separator"), QStringLiteral("--sheet")},
       1,
       {QStringLiteral("--print"), QStringLiteral("--exact-pixels"), QStringLiteral("--skip-bad"),
        QStringLiteral("--quiet"), QStringLiteral("--columns")},
       2},
      {"print",
       "DOC.tvl [--printer NAME] [--scale fit|actual] [--offset X,Y] [--sharp]",
       "print the envelope on one page, on the default printer unless NAME is given; fitted to the page "
       "unless --scale is actual (true size, centred); --offset moves it X mm right and Y mm down; "
       "--sharp draws it at the printer's own resolution instead of sending its print image",
       PrintCommand,
       {QStringLiteral("--printer"), QStringLiteral("--scale"), QStringLiteral("--offset")},
       1,
       {QStringLiteral("--sharp")}},
  };
  return commands;
}

}  // namespace tovrell
