#include "PrintCommands.h"

#include "Envelope.h"
#include "Printing.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <stdexcept>

namespace {

QImage PrintImageOf(const TDocument& doc) {
  return RenderEnvelope(doc, PrintSurfaceSize, MemoLinesFromText(doc.Blocks[BlockCount].Text));
}

}  // namespace

int PrintCommand(const CommandArguments& args) {
  const TDocument doc = LoadDocument(args.positionals[0]);
  const QImage image = PrintImageOf(doc);
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer, args.options.value(QStringLiteral("--printer")));
  PrintBitmap(printer, image, 100);
  return 0;
}

bool IsPdfPath(const QString& path) {
  return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QPageSize PageSizeNamed(const QString& name) {
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto sizeId = static_cast<QPageSize::PageSizeId>(id);
    if (sizeId != QPageSize::Custom && QPageSize::key(sizeId).compare(name, Qt::CaseInsensitive) == 0)
      return QPageSize(sizeId);
  }
  throw UsageError("unknown page size " + name.toStdString() + " (A4, Letter, Legal, A5, ...)");
}

int RenderPdfCommand(const CommandArguments& args) {
  if (args.options.contains(QStringLiteral("--surface")))
    throw UsageError("--surface applies to PNG images; a PDF shows the printed page");
  const QPageSize page = PageSizeNamed(args.options.value(QStringLiteral("--page"), QStringLiteral("A4")));
  const TDocument doc = LoadDocument(args.positionals[0]);
  const QImage image = PrintImageOf(doc);

  // Written aside and moved into place, so a failure leaves no half file.
  const QString out = args.positionals[1];
  const QFileInfo target(out);
  QTemporaryFile part(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX")));
  if (!part.open())
    throw std::runtime_error("cannot write " + out.toStdString() + ": " + part.errorString().toStdString());
  part.close();

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(part.fileName());
  printer.setPageLayout(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  PrintBitmap(printer, image, 100);

  std::error_code error;
  std::filesystem::rename(ToPath(part.fileName()), ToPath(out), error);
  if (error) throw std::runtime_error("cannot write " + out.toStdString() + ": " + error.message());
  part.setAutoRemove(false);
  return 0;
}
