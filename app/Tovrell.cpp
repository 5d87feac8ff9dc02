#include "Application.h"
#include "BackgroundWork.h"
#include "OsPath.h"
#include "TovrellVersion.h"
#include "Unit2.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace tovrell;

int main(int argc, char* argv[]) {
  // Answered before any display is needed, so it works from a plain terminal.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("Tovrell %s\n", tovrell::Version);
    return 0;
  }
  QApplication app(argc, argv);
  SetUpApplication(app);
  int code = 0;
  {
    TForm1 Form1;
    Form1.ProgramArguments = ArgumentPaths(argc, argv);
    Form1.OfferRecoveryAtStart = true;
    Form1.show();
    code = QApplication::exec();
  }  // the window's recovery copy is settled before the program ends, however it ends
  // A decode nobody waits for any more may still use the libraries that
  // the clean-up at exit takes down: the program ends without it.
  if (TBackgroundWork::running()) {
    std::fflush(nullptr);
    std::quick_exit(code);
  }
  return code;
}
