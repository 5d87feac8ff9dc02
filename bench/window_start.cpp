// The window as the program starts it (SetUpApplication, as the program's
// main does), ending once the preview is first
// painted with the document of the command line (if one is given, a
// document with a picture) opened:
// the time to that paint, measured from outside by process.py.

#include "Application.h"
#include "OsPath.h"
#include "Unit2.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

using namespace tovrell;

namespace {

class TFirstPreview : public QObject {
 public:
  explicit TFirstPreview(TForm1& form) : form_(form) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The document's picture is in place before the repaint that shows the
    // opened document.
    const bool waitsForDocument = form_.ProgramArguments.size() > 1 && form_.Document.Picture.empty();
    if (event->type() == QEvent::Paint && !waitsForDocument)
      QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return false;
  }

 private:
  TForm1& form_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetUpApplication(app);
  TForm1 form;
  form.ProgramArguments = ArgumentPaths(argc, argv);
  TFirstPreview first(form);
  form.PaintBox1->installEventFilter(&first);
  form.show();
  return QApplication::exec();
}
