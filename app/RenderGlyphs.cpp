// Draws the window's glyphs once, when the program is built: each SVG at its
// own size and at twice that, as NAME.png and NAME@2x.png for style sheets,
// and as NAME.argb and NAME@2x.argb, the pixels as they are in memory, which
// the window takes without decoding anything; or, given sizes, square at
// each of them, as NAME-SIZE.argb (the program's icon). Drawing them from SVG
// at every start would load the SVG engine and rasterise each one before the
// first paint. An .argb file is the width and the height (32 bits each, in
// the machine's order), then the rows of premultiplied 32-bit ARGB pixels.
//
//   render_glyphs OUTPUT_DIR [--sizes N,N,...] GLYPH.svg...

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>
#include <utility>

namespace {

bool WritePixels(const QImage& image, const QString& name) {
  QFile file(name);
  const quint32 head[] = {static_cast<quint32>(image.width()), static_cast<quint32>(image.height())};
  return file.open(QIODevice::WriteOnly) &&
         file.write(reinterpret_cast<const char*>(head), sizeof head) == sizeof head &&
         file.write(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()) ==
             image.sizeInBytes() &&
         file.flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: render_glyphs OUTPUT_DIR [--sizes N,N,...] GLYPH.svg...\n");
    return 2;
  }
  // The SVG renderer asks for the application's font, even where no text is drawn.
  QGuiApplication app(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  QList<int> sizes;
  int first = 2;
  if (argc > 3 && QByteArray(argv[2]) == "--sizes") {
    for (const QByteArray& size : QByteArray(argv[3]).split(',')) sizes.append(size.toInt());
    first = 4;
  }
  for (int i = first; i < argc; ++i) {
    const QString svg = QString::fromLocal8Bit(argv[i]);
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
      std::fprintf(stderr, "render_glyphs: %s is no SVG it can draw\n", argv[i]);
      return 1;
    }
    const QString base = output + QLatin1Char('/') + QFileInfo(svg).completeBaseName();
    QList<std::pair<QSize, QString>> images;
    if (sizes.isEmpty()) {
      images = {{renderer.defaultSize(), base}, {renderer.defaultSize() * 2, base + QStringLiteral("@2x")}};
    } else {
      for (const int size : sizes) images.append({QSize(size, size), base + QStringLiteral("-%1").arg(size)});
    }
    for (const auto& [size, name] : images) {
      QImage image(size, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      {
        QPainter painter(&image);
        renderer.render(&painter);
      }
      if (!WritePixels(image, name + QStringLiteral(".argb")) ||
          (sizes.isEmpty() && !image.save(name + QStringLiteral(".png"), "PNG"))) {
        std::fprintf(stderr, "render_glyphs: cannot write %s\n", qPrintable(name));
        return 1;
      }
    }
  }
  return 0;
}
