/*
 * Turns command-line options into the page that a print or a PDF uses. PlacementOf and TitleOf
 * serve the printer commands as well as RenderPdfCommand, so the same --scale and --offset give
 * both the same placement. RenderPdfCommand settles surface, page size and placement first, and
 * only then loads the document and hands it to WriteEnvelopePdf with its texts and page setup.
 */
#include "PrintCommands.h"

#include "Envelope.h"
#include "PageJob.h"
#include "PrintedPage.h"

#include <QMarginsF>
#include <QPageLayout>

#include <cmath>

namespace tovrell {

TPagePlacement PlacementOf(const CommandArguments& args) {
  TPagePlacement placement;
  const QString scale = args.options.value(QStringLiteral("--scale"), QStringLiteral("fit"));
  // "fit" assigns nothing: it relies on a new TPagePlacement being fitted already, so a change of
  // that default would change this option too. Both words must match in case.
  if (scale == QLatin1String("actual"))
    placement.Scale = TPrintScale::Actual;
  else if (scale != QLatin1String("fit"))
    throw UsageError("--scale must be fit or actual, not " + scale.toStdString());
  if (args.options.contains(QStringLiteral("--offset"))) {
    const QString offset = args.options.value(QStringLiteral("--offset"));
    const QStringList parts = offset.split(QLatin1Char(','));
    bool xOk = false, yOk = false;
    const double x = parts.size() == 2 ? parts[0].trimmed().toDouble(&xOk) : 0;
    const double y = parts.size() == 2 ? parts[1].trimmed().toDouble(&yOk) : 0;
    if (!xOk || !yOk || std::abs(x) > LargestOffsetMm || std::abs(y) > LargestOffsetMm)
      throw UsageError("--offset must be X,Y in millimetres up to 100 either way (for example 2.5,-1), not " +
                       offset.toStdString());
    placement.OffsetMm = QPointF(x, y);
  }
  return placement;
}

bool IsPdfPath(const QString& path) { return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive); }

QPageSize PageSizeNamed(const QString& name) {
  for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
    const auto sizeId = static_cast<QPageSize::PageSizeId>(id);
    // Custom is skipped because it names no fixed size to return.
    if (sizeId != QPageSize::Custom && QPageSize::key(sizeId).compare(name, Qt::CaseInsensitive) == 0)
      return QPageSize(sizeId);
  }
  throw UsageError("unknown page size " + name.toStdString() + " (A4, Letter, Legal, A5, ...)");
}

QString TitleOf(const TFileArgument& path) { return path == "-" ? QString() : DocumentTitle(path); }

int RenderPdfCommand(const CommandArguments& args) {
  if (args.options.contains(QStringLiteral("--surface")))
    throw UsageError("--surface applies to PNG images; a PDF shows the printed page");
  // A misspelt size or offset ends the command here, before the document is read.
  const QPageSize page = PageSizeNamed(args.options.value(QStringLiteral("--page"), QStringLiteral("A4")));
  const TPagePlacement placement = PlacementOf(args);
  const TDocument doc = LoadDocument(args.positionals[0]);
  const TPageSetup setup{QPageLayout(page, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)), PdfDotsPerInch,
                         placement, TitleOf(args.positionals[0])};
  const TFileArgument& out = args.positionals[1];
  WriteEnvelopePdf(doc, EnvelopeTextsOf(doc.Blocks), setup,
                   args.has(QStringLiteral("--vector")) ? TPrintQuality::Sharp : TPrintQuality::ExactPixels,
                   out, out);
  return 0;
}

}  // namespace tovrell
