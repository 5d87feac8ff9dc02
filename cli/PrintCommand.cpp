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

namespace {

class TPrinterJob final : public TEnvelopePrintJob {
 public:
  explicit TPrinterJob(const CommandArguments& args) : printer_(QPrinter::HighResolution) {
    SelectPrinter(printer_, args.options.value(QStringLiteral("--printer")));
    job_ = std::make_unique<TPrintJob>(printer_);
  }
  void addPage(const QImage& printImage) override { job_->addPage(printImage, 100); }
  void finish() override { job_->finish(); }

 private:
  QPrinter printer_;
  std::unique_ptr<TPrintJob> job_;
};

}  // namespace

std::unique_ptr<TEnvelopePrintJob> OpenPrintJob(const char*, const CommandArguments& args) {
  return std::make_unique<TPrinterJob>(args);
}

}  // namespace tovrell
