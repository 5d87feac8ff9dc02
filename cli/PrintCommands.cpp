#include "PrintCommands.h"

#include "Envelope.h"
#include "EnvelopePdf.h"
#include "Printing.h"

#include <QBuffer>
#include <QMarginsF>
#include <QPageLayout>
#include <QPrinter>

namespace tovrell {

QImage PrintImageOf(const TDocument& doc) {
  return RenderEnvelope(doc, PrintSurfaceSize, MemoLinesFromText(doc.Blocks[BlockCount].Text));
}

int PrintCommand(const CommandArguments& args) {
  const TDocument doc = LoadDocument(args.positionals[0]);
  const QImage image = PrintImageOf(doc);
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer, args.options.value(QStringLiteral("--printer")));
  PrintBitmap(printer, image, 100);
  return 0;
}

bool IsPdfPath(const QString& path) { return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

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
  const QPageLayout layout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
  if (args.has(QStringLiteral("--vector"))) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    TEnvelopePdf writer(buffer, layout, PdfDotsPerInch);
    writer.addPage(doc, doc.PictureLoaded ? PictureAsImage(doc.Picture) : QImage());
    writer.finish();
    WriteOutput(args.positionals[1], pdf);
    return 0;
  }
  WriteOutput(args.positionals[1], PagePdf(layout, PdfDotsPerInch, PrintImageOf(doc), 100));
  return 0;
}

}  // namespace tovrell
