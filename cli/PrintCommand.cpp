// The one command that needs the printing libraries; only the print helper
// links it, so every other command starts without them.

#include "PrintCommands.h"

#include "Envelope.h"
#include "Printing.h"

#include <QPrinter>

#include <memory>

namespace tovrell {

int PrintCommand(const CommandArguments& args) {
  const TPagePlacement placement = PlacementOf(args);
  const TDocument doc = LoadDocument(args.positionals[0]);
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer, args.options.value(QStringLiteral("--printer")));
  PrintEnvelopePage(printer, doc, EnvelopeTextsOf(doc.Blocks), ShownPicture(doc),
                    args.has(QStringLiteral("--sharp")) ? TPrintQuality::Sharp : TPrintQuality::ExactPixels,
                    placement, TitleOf(args.positionals[0]));
  return 0;
}

std::shared_ptr<TPageJob> OpenPrintJob(const char*, const CommandArguments& args,
                                       const TPagePlacement& placement, const QString& title) {
  // The printer lives as long as its job, and goes after it.
  struct TPrinterAndJob {
    QPrinter printer{QPrinter::HighResolution};
    std::unique_ptr<TPageJob> job;
  };
  auto both = std::make_shared<TPrinterAndJob>();
  SelectPrinter(both->printer, args.options.value(QStringLiteral("--printer")));
  both->job = StartPrintJob(both->printer, placement, title);
  return std::shared_ptr<TPageJob>(both, both->job.get());
}

}  // namespace tovrell
