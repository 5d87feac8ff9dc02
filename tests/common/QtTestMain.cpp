// The main of the test programs that need Qt's application object: fonts,
// images, widgets. They run on the offscreen platform unless another is
// named, in a throwaway home (the window registers the document type in the
// user's folders, and programs the tests start inherit the home). Listing
// the tests, at build time, needs neither. The test faces of
// tests/fixtures/fonts are there beside the system's.

#include "TestFonts.h"
#include "ThrowawayHome.h"

#ifdef TOVRELL_TEST_WIDGETS
#include "BackgroundWork.h"
#include "Skin.h"

#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  test_support::UseThrowawayHome();
  test_support::UseTestFonts();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TTestApplication app(argc, argv);
  TTestApplication::setApplicationName(QStringLiteral("Tovrell"));
#ifdef TOVRELL_TEST_WIDGETS
  // Dialogs and the window as the program shows them.
  tovrell::ApplySkin(app);
#endif
  const int result = RUN_ALL_TESTS();
#ifdef TOVRELL_TEST_WIDGETS
  // What the window left decoding finishes before Qt is taken down.
  tovrell::TBackgroundWork::waitUntilIdle(std::chrono::minutes(2));
#endif
  return result;
}
