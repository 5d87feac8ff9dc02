// The floor of `tovrell-cli render DOC OUT.png`: the least a Qt Gui program
// does for the same result. It starts, optionally gets a document file's
// bytes into fresh memory the fastest way (what reading the document can at
// best cost), fills an image of the preview's size and writes it as PNG at
// the tool's compression level, synced as the tool's writes are.
//
//   floor_png OUT.png [FILE]

#include "Envelope.h"
#include "Floors.h"
#include "PngLevel.h"  // the tool's own level

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <filesystem>

using namespace tovrell;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) return 2;
  if (argc > 2) {
    const std::filesystem::path file(argv[2]);
    bench::ReadIntoHugePages(file, std::filesystem::file_size(file));
  }
  QImage image(PreviewSurfaceSize, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  writer.setCompression(PngCompressionLevel);
  if (!writer.write(image)) return 1;
  const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 || ::write(fd, png.constData(), static_cast<std::size_t>(png.size())) != png.size() ||
      ::fsync(fd) != 0)
    return 1;
  ::close(fd);
  return 0;
}
