// Build tool: draws an SVG as a PNG, square for the hicolor sizes, or at a
// width and height (a shipped template's picture).
// Usage: tovrell-render-icon IN.svg OUT.png SIZE|WIDTHxHEIGHT

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "Usage: %s IN.svg OUT.png SIZE|WIDTHxHEIGHT\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  const QList<QByteArray> sides = QByteArray(argv[3]).split('x');
  const int width = sides.first().toInt();
  const int height = sides.last().toInt();
  if (!svg.isValid() || sides.size() > 2 || width <= 0 || height <= 0) {
    std::fprintf(stderr, "%s: cannot draw %s at size %s\n", argv[0], argv[1], argv[3]);
    return 1;
  }
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  svg.render(&painter);
  painter.end();
  if (!image.save(QString::fromLocal8Bit(argv[2]), "png")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
