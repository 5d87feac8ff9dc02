#include "Application.h"
#include "OsPath.h"
#include "TovrellVersion.h"
#include "Unit2.h"

#include <QApplication>

#include <cstdio>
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
  TForm1 Form1;
  Form1.ProgramArguments = ArgumentPaths(argc, argv);
  Form1.show();
  return QApplication::exec();
}
