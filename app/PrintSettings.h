#pragma once
// The print setup the user made, kept from one run of the program to the
// next in the user's settings.

#include "Printing.h"

#include <QPageLayout>
#include <QString>

#include <optional>

namespace tovrell {

struct TStoredPrintSetup {
  QString PrinterName;  // empty: the system's default printer
  // Paper and orientation chosen in the printer's properties; none: the
  // printer's own, whatever it is set up with when the print is made.
  std::optional<QPageLayout> Page;
  TPagePlacement Placement;
  TPrintQuality Quality = TPrintQuality::ExactPixels;
};

// What was stored last, or the defaults (the default printer with its own
// paper, fitted to the page, no offset, the print image's exact pixels)
// where nothing or nonsense was.
TStoredPrintSetup LoadPrintSetup();
void StorePrintSetup(const TStoredPrintSetup& setup);
void ForgetPrintSetup();

}  // namespace tovrell
