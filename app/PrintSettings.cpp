/*
 * Keeps the print setup as plain values in one group of the user's settings. Loading checks the
 * paper, each offset, the scale and the quality separately, so one unusable value falls back to
 * its default while the others still count. The keys and words read by LoadPrintSetup must match
 * those written by StorePrintSetup.
 */
#include "PrintSettings.h"

#include "UserSettings.h"

#include <QSettings>
#include <QSizeF>

#include <cmath>

namespace tovrell {

namespace {

const QString Group = QStringLiteral("print");

// An offset that is missing, not a number or beyond LargestOffsetMm either way becomes 0; it is
// not cut down to the limit.
double OffsetFrom(const QSettings& settings, const QString& key) {
  bool ok = false;
  const double value = settings.value(key).toDouble(&ok);
  return ok && std::isfinite(value) && std::abs(value) <= LargestOffsetMm ? value : 0.0;
}

}  // namespace

TStoredPrintSetup LoadPrintSetup() {
  QSettings settings = UserSettings();
  settings.beginGroup(Group);
  TStoredPrintSetup setup;
  setup.PrinterName = settings.value(QStringLiteral("printer")).toString();
  const QSizeF paper(settings.value(QStringLiteral("paperWidthPt")).toDouble(),
                     settings.value(QStringLiteral("paperHeightPt")).toDouble());
  // Missing keys read as 0, so without a stored paper Page stays empty. A stored 595 by 842 points
  // with landscape false gives an A4 portrait page.
  if (paper.width() > 0 && paper.height() > 0) {
    const QPageSize size(paper, QPageSize::Point, settings.value(QStringLiteral("paperName")).toString());
    const auto orientation =
        settings.value(QStringLiteral("landscape")).toBool() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The margins are zero because none are stored; TPrintSetupDialog::UsePrinter() puts in the
    // printer's minimum margins.
    if (size.isValid()) setup.Page = QPageLayout(size, orientation, QMarginsF());
  }
  if (settings.value(QStringLiteral("scale")).toString() == QLatin1String("actual"))
    setup.Placement.Scale = TPrintScale::Actual;
  setup.Placement.OffsetMm = QPointF(OffsetFrom(settings, QStringLiteral("offsetRightMm")),
                                     OffsetFrom(settings, QStringLiteral("offsetDownMm")));
  if (settings.value(QStringLiteral("quality")).toString() == QLatin1String("sharp"))
    setup.Quality = TPrintQuality::Sharp;
  return setup;
}

void StorePrintSetup(const TStoredPrintSetup& setup) {
  QSettings settings = UserSettings();
  // Removed before beginGroup(), while the name still counts from the top level. Clearing first
  // also drops the paper of an earlier setup, which would otherwise survive when Page is empty
  // now.
  settings.remove(Group);
  settings.beginGroup(Group);
  settings.setValue(QStringLiteral("printer"), setup.PrinterName);
  if (setup.Page) {
    // The page size is the unrotated one, so orientation needs its own key: A4 landscape is stored
    // as 595 by 842 with landscape true.
    const QSizeF paper = setup.Page->pageSize().size(QPageSize::Point);
    settings.setValue(QStringLiteral("paperName"), setup.Page->pageSize().name());
    settings.setValue(QStringLiteral("paperWidthPt"), paper.width());
    settings.setValue(QStringLiteral("paperHeightPt"), paper.height());
    settings.setValue(QStringLiteral("landscape"), setup.Page->orientation() == QPageLayout::Landscape);
  }
  settings.setValue(QStringLiteral("scale"), setup.Placement.Scale == TPrintScale::Actual
                                                 ? QStringLiteral("actual")
                                                 : QStringLiteral("fit"));
  settings.setValue(QStringLiteral("offsetRightMm"), setup.Placement.OffsetMm.x());
  settings.setValue(QStringLiteral("offsetDownMm"), setup.Placement.OffsetMm.y());
  settings.setValue(QStringLiteral("quality"), setup.Quality == TPrintQuality::Sharp
                                                   ? QStringLiteral("sharp")
                                                   : QStringLiteral("exact"));
}

// The temporary QSettings writes the removal out when it is destroyed; the next load then gives
// the defaults.
void ForgetPrintSetup() { UserSettings().remove(Group); }

}  // namespace tovrell
