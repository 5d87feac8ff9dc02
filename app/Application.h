#pragma once
// What the program sets up before its window: its names, its icon, its
// language and its skin. The benchmark of the window's start does the same.

class QApplication;

namespace tovrell {

void SetUpApplication(QApplication& app);

}  // namespace tovrell
