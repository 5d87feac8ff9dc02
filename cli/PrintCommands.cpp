#include "PrintCommands.h"

#include "Envelope.h"
#include "PrintedPage.h"

#include <QMarginsF>
#include <QPageLayout>

namespace tovrell {

QImage PrintImageOf(const TDocument& doc) {
  return RenderEnvelope(doc, PrintSurfaceSize, MemoLinesFromText(doc.Blocks[BlockCount].Text));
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
  const QImage image = PrintImageOf(doc);

  // As fine as a high-resolution print of the same page.
  constexpr int dotsPerInch = 1200;
  WriteOutput(args.positionals[1], PagePdf(QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)),
                                           dotsPerInch, image, 100));
  return 0;
}

}  // namespace tovrell
