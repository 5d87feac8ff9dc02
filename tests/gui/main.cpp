/*
 * Runs the window tests in one process, setting the platform, home folder and fonts up before the
 * application object, and the skin after it.
 */
#include "Skin.h"
#include "TestFonts.h"
#include "ThrowawayHome.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // In-process window tests never need a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  test_support::UseThrowawayHome();
  test_support::UseTestFonts();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tovrell"));
  ApplySkin(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
