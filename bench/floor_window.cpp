// The floor of the window's start: a Qt Widgets program that shows a box of
// the preview's size, paints it once and ends after that first paint.

#include "Envelope.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class TPaintBox : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  TPaintBox box;
  box.setParent(&window);
  box.setGeometry(QRect(QPoint(0, 0), tovrell::PreviewSurfaceSize));
  window.resize(tovrell::PreviewSurfaceSize);
  window.show();
  return QApplication::exec();
}
