// The one command that needs the printing libraries; only the print helper
// links it, so every other command starts without them.

#include "PrintCommands.h"

#include "Printing.h"

#include <QPrinter>

namespace tovrell {

int PrintCommand(const CommandArguments& args) {
  const TPagePlacement placement = PlacementOf(args);
  const TDocument doc = LoadDocument(args.positionals[0]);
  const QImage image = PrintImageOf(doc);
  QPrinter printer(QPrinter::HighResolution);
  SelectPrinter(printer, args.options.value(QStringLiteral("--printer")));
  PrintBitmap(printer, image, 100, placement);
  return 0;
}

}  // namespace tovrell
