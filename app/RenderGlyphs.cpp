// Draws the window's glyphs once, when the program is built: each SVG at its
// own size and at twice that, as NAME.png and NAME@2x.png, which QIcon and
// style sheets take as they are. Drawing them from SVG at every start would
// load the SVG engine and rasterise each one before the first paint.
//
//   render_glyphs OUTPUT_DIR GLYPH.svg...

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_glyphs OUTPUT_DIR GLYPH.svg...\n");
    return 2;
  }
  // The SVG renderer asks for the application's font, even where no text is drawn.
  QGuiApplication app(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const QString svg = QString::fromLocal8Bit(argv[i]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
      std::fprintf(stderr, "render_glyphs: %s is no SVG it can draw\n", argv[i]);
      return 1;
    }
    for (const int scale : {1, 2}) {
      QImage image(renderer.defaultSize() * scale, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter painter(&image);
        renderer.render(&painter);
      }
      const QString name = output + QLatin1Char('/') + QFileInfo(svg).completeBaseName() +
                           (scale == 1 ? QString() : QStringLiteral("@2x")) + QStringLiteral(".png");
      if (!image.save(name, "PNG")) {
        std::fprintf(stderr, "render_glyphs: cannot write %s\n", qPrintable(name));
        return 1;
      }
    }
  }
  return 0;
}
