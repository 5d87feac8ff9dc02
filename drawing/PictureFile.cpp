#include "PictureFile.h"

#include "OsFile.h"
#include "OsPath.h"
#include "PixelBuffer.h"
#include "SvgDrawing.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace tovrell {

namespace {

// Enough of a file's start for every plugin to recognise its format: an SVG
// may open with a long XML prologue before its root element.
constexpr qsizetype HeadBytes = 4096;

// No picture within the size limit needs a file larger than this, whatever
// its format; a longer one (a device, an endless pipe) is not read to its end.
constexpr std::uint64_t MaxFileBytes = 2 * MaxPictureBytes;

// A preview decodes no picture larger than this before it scales it down:
// a large photo is still shown, a picture at the size limit is not.
constexpr std::int64_t MaxPreviewPixels = std::int64_t{64} * 1024 * 1024;

// Memory a plugin decodes into, fresh for each picture.
using TImageMemory = TPixelBuffer;

// An image of the size and format the plugin is about to decode, on memory of
// our own, so the plugin fills it instead of allocating its own; a null image
// where that cannot be arranged, and the plugin allocates as it always does.
QImage preparedImage(QSize size, QImage::Format format, TImageMemory& memory) {
  if (!size.isValid() || format == QImage::Format_Invalid) return {};
  const QImage probe(1, 1, format);
  if (probe.isNull() || probe.depth() < 8) return {};
  const qsizetype bytesPerLine = ((qsizetype{size.width()} * probe.depth() / 8) + 3) & ~qsizetype{3};
  const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * size.height();
  if (bytes < HugePageBytes) return {};
  memory.resize(bytes);
  QImage image(memory.data(), size.width(), size.height(), bytesPerLine, format);
  if (probe.colorCount() > 0) image.setColorTable(probe.colorTable());
  return image;
}

bool withinLimits(QSize size, std::int64_t maxPixels) {
  return PictureSizeAllowed(size.width(), size.height()) &&
         std::int64_t{size.width()} * size.height() <= maxPixels;
}

// The format Qt's plugins see in a file's first bytes, or nothing for a
// bitmap and for what no plugin knows: both go to the bitmap decoder, whose
// errors are the ones to show for a file that is no picture at all.
QByteArray pluginFormat(const QByteArray& head) {
  if (head.startsWith("BM")) return {};
  QBuffer buffer;
  buffer.setData(head);
  buffer.open(QIODevice::ReadOnly);
  const QByteArray format = QImageReader::imageFormat(&buffer);
  return format == "bmp" ? QByteArray() : format;
}

// A field of `bytes` (which must hold it), little-endian unless `bigEndian`.
quint32 field(const QByteArray& bytes, qsizetype at, int size, bool bigEndian = false) {
  quint32 value = 0;
  for (int i = 0; i < size; ++i) {
    const auto byte = static_cast<uchar>(bytes[at + (bigEndian ? i : size - 1 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

// An icon's directory says where each of its pictures lies.
bool iconEndsEarly(const QByteArray& bytes) {
  if (bytes.size() < 6) return true;
  const qsizetype count = field(bytes, 4, 2);
  if (bytes.size() < 6 + 16 * count) return true;
  for (qsizetype i = 0; i < count; ++i) {
    const qsizetype entry = 6 + 16 * i;
    if (qint64{field(bytes, entry + 12, 4)} + field(bytes, entry + 8, 4) > bytes.size()) return true;
  }
  return false;
}

// A TIFF's first directory, which names its first page's parts.
bool tiffEndsEarly(const QByteArray& bytes, const QBuffer& consumed) {
  const bool bigEndian = bytes.startsWith("MM");
  if (bytes.size() < 8) return true;
  const qint64 directory = field(bytes, 4, 4, bigEndian);
  if (bytes.size() < directory + 2) return true;
  const qint64 entries = field(bytes, directory, 2, bigEndian);
  return bytes.size() < directory + 2 + 12 * entries + 4 || consumed.atEnd();
}

// True when the file stops before its format's closing mark, so a decoder's
// failure (or libjpeg's grey filling) means the bytes ran out rather than that
// they are wrong. Formats without such a mark count as cut off when the
// decoder used every byte before it gave up.
bool endsEarly(const QByteArray& format, const QByteArray& bytes, const QBuffer& consumed) {
  if (format == "png") {
    const qsizetype end = bytes.lastIndexOf("IEND");
    return end < 0 || bytes.size() < end + 8;
  }
  if (format == "jpeg" || format == "jpg") {
    // Entropy-coded data never holds a bare marker, so the last scan's start
    // is the main picture's, and its end must follow it.
    return bytes.lastIndexOf("\xFF\xD9") < std::max<qsizetype>(bytes.lastIndexOf("\xFF\xDA"), 2);
  }
  if (format == "webp") return bytes.size() < 8 || bytes.size() < 8 + qint64{field(bytes, 4, 4)};
  if (format == "gif") return !bytes.endsWith('\x3B');
  if (format == "ico") return iconEndsEarly(bytes);
  if (format == "tiff") return tiffEndsEarly(bytes, consumed);
  return consumed.atEnd();
}

// Formats whose last bytes, or whose headers, say where the file ends.
bool hasEndMark(const QByteArray& format) {
  return format == "png" || format == "jpeg" || format == "jpg" || format == "gif" || format == "webp" ||
         format == "ico";
}

// An icon holds several pictures; the largest is the one worth stretching.
void chooseLargestImage(QImageReader& reader) {
  const int count = reader.imageCount();
  if (count <= 1) return;
  int best = 0;
  qint64 bestArea = -1;
  for (int i = 0; i < count; ++i) {
    if (!reader.jumpToImage(i)) continue;
    const QSize size = reader.size();
    if (qint64{size.width()} * size.height() > bestArea) {
      best = i;
      bestArea = qint64{size.width()} * size.height();
    }
  }
  reader.jumpToImage(best);
}

// The size a drawing without pixels of its own is rendered at: its own
// aspect, as large as fits `box`, yet never smaller than `least` either way,
// so even a long thin drawing keeps a pixel for each of the face's.
QSize renderSize(QSize natural, QSize box, QSize least) {
  if (natural.isEmpty()) return box;
  const QSize fitted = natural.scaled(box, Qt::KeepAspectRatio);
  if (fitted.width() >= least.width() && fitted.height() >= least.height()) return fitted;
  return natural.scaled(least, Qt::KeepAspectRatioByExpanding);
}

bool isDrawing(const QByteArray& format) { return format == "svg" || format == "svgz"; }

// A drawing, drawn by librsvg at the size renderSize gives it.
QImage readDrawing(const QByteArray& bytes, std::int64_t maxPixels, QSize fit) {
  const TSvgDrawing drawing(bytes);
  const QSize size = fit.isValid() ? renderSize(drawing.naturalSize(), fit, QSize(1, 1))
                                   : renderSize(drawing.naturalSize(), SvgRenderBox, SvgLeastSize);
  if (!withinLimits(size, maxPixels)) throw EOutOfMemory();
  return drawing.render(size);
}

// Reads the first picture of `bytes` with Qt's plugin for `format`, refusing
// one over the limits by its header before any pixel is decoded. `fit`, when
// valid, is the box the picture is scaled down to while it is decoded. Given
// `memory`, a large picture may be decoded into memory held there, which must
// outlive the image.
QImage readWithPlugin(const QByteArray& bytes, const QByteArray& format, std::int64_t maxPixels,
                      QSize fit = {}, TImageMemory* memory = nullptr) {
  if (isDrawing(format)) return readDrawing(bytes, maxPixels, fit);
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(true);
  // Qt's own allocation ceiling follows the picture-size limit: the widest
  // form a plugin decodes into takes 8 bytes a pixel.
  const std::int64_t ceilingPixels = std::min<std::int64_t>(maxPixels, MaxPictureBytes / 3);
  reader.setAllocationLimit(static_cast<int>(ceilingPixels * 8 / (1024 * 1024) + 1));
  if (format == "ico") chooseLargestImage(reader);

  const QSize size = reader.size();
  if (size.isValid() && !withinLimits(size, maxPixels)) {
    throw EOutOfMemory();
  } else if (fit.isValid() && size.isValid() &&
             (size.width() > fit.width() || size.height() > fit.height())) {
    // Plugins that can (JPEG) decode at a fraction of the size; a preview is
    // fitted to its box again after any EXIF turn.
    reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  }
  QImage image = memory && !fit.isValid() ? preparedImage(size, reader.imageFormat(), *memory) : QImage();
  if (!reader.read(&image) || image.isNull()) {
    if (endsEarly(format, bytes, buffer)) throw EReadError();
    throw EInvalidGraphic();
  }
  // Some decoders hand back what they have of a file cut short (libjpeg
  // fills the rest grey, a GIF's frame stops half way): where the format
  // marks its end, a file without that end is refused like a short bitmap.
  if (hasEndMark(format) && endsEarly(format, bytes, buffer)) throw EReadError();
  if (!withinLimits(image.size(), maxPixels)) throw EOutOfMemory();
  return image;
}

// Converts a decoded image into the document's layout: sRGB, alpha laid over
// the face's white, 16-bit channels rounded.
TPicture pictureFromImage(QImage image) {
  if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
    image.convertToColorSpace(QColorSpace::SRgb);
  TPicture picture;
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Pixels.resize(picture.byteCount());
  std::uint8_t* out = picture.Pixels.data();
  const int width = image.width();

  // Over white: c·a + max·(max − a), divided by max once and rounded once.
  if (image.depth() > 32 || image.format() == QImage::Format_Grayscale16) {
    image.convertTo(QImage::Format_RGBA64);
    constexpr std::uint64_t max = 65535, whole = max * max;
    const auto channel = [](std::uint64_t c, std::uint64_t lift) {
      return static_cast<std::uint8_t>(((c * (max - lift) + max * lift) * 255 + whole / 2) / whole);
    };
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgba64*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x, out += 3) {
        const std::uint64_t lift = max - line[x].alpha();
        out[0] = channel(line[x].blue(), lift);
        out[1] = channel(line[x].green(), lift);
        out[2] = channel(line[x].red(), lift);
      }
    }
    return picture;
  }
  if (image.hasAlphaChannel()) {
    image.convertTo(QImage::Format_ARGB32);
    const auto channel = [](unsigned c, unsigned lift) {
      return static_cast<std::uint8_t>((c * (255 - lift) + 255 * lift + 127) / 255);
    };
    for (int y = 0; y < image.height(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < width; ++x, out += 3) {
        const unsigned lift = 255u - qAlpha(line[x]);
        out[0] = channel(qBlue(line[x]), lift);
        out[1] = channel(qGreen(line[x]), lift);
        out[2] = channel(qRed(line[x]), lift);
      }
    }
    return picture;
  }
  image.convertTo(QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>(qBlue(line[x]));
      out[1] = static_cast<std::uint8_t>(qGreen(line[x]));
      out[2] = static_cast<std::uint8_t>(qRed(line[x]));
    }
  }
  return picture;
}

TPicture decodeWithPlugin(const QByteArray& bytes, const QByteArray& format, std::int64_t maxPixels) {
  TImageMemory memory;
  return pictureFromImage(readWithPlugin(bytes, format, maxPixels, {}, &memory));
}

// Reads on from `file` until it ends, refusing a stream longer than any
// picture file could be.
void readToEnd(TOsFile& file, QByteArray& bytes) {
  for (;;) {
    const qsizetype held = bytes.size();
    const qsizetype step = std::max<qsizetype>(held, HeadBytes);
    if (std::uint64_t(held + step) > MaxFileBytes + HeadBytes) throw EOutOfMemory();
    bytes.resize(held + step);
    std::size_t got = 0;
    try {
      got = file.read(bytes.data() + held, static_cast<std::size_t>(step));
    } catch (const EInOutError&) {
      throw EReadError();
    }
    bytes.resize(held + static_cast<qsizetype>(got));
    if (got < static_cast<std::size_t>(step)) return;
  }
}

}  // namespace

QImage PictureAsImage(const TPicture& picture) {
  if (picture.empty() || picture.Pixels.size() < picture.byteCount()) return {};
  return QImage(picture.Pixels.data(), picture.Width, picture.Height, 3 * qsizetype{picture.Width},
                QImage::Format_BGR888);
}

TPicture DecodePicture(const QByteArray& bytes, std::int64_t maxPixels) {
  const QByteArray format = pluginFormat(bytes.left(HeadBytes));
  if (format.isEmpty()) return DecodeBitmap(bytes, maxPixels);
  return decodeWithPlugin(bytes, format, maxPixels);
}

TPicture LoadPictureFile(const QString& path, std::int64_t maxPixels) {
  std::optional<TOsFile> file;
  try {
    file.emplace(TOsFile::OpenForReading(ToPath(path)));
  } catch (const EInOutError&) {
    // The bitmap loader words the open error; it meets the same refusal.
    return LoadBitmapFile(path, maxPixels);
  }
  const std::optional<std::uint64_t> diskSize = file->diskSize();
  if (!diskSize) {
    // A pipe or a device is read once: its bytes cannot be asked for again.
    QByteArray bytes;
    readToEnd(*file, bytes);
    return DecodePicture(bytes, maxPixels);
  }
  if (*diskSize > MaxFileBytes) throw EOutOfMemory();
  QByteArray bytes(static_cast<qsizetype>(*diskSize), Qt::Uninitialized);
  std::size_t got = 0;
  try {
    got = file->read(bytes.data(), std::min<std::size_t>(bytes.size(), HeadBytes));
  } catch (const EInOutError&) {
    throw EReadError();
  }
  const QByteArray format = pluginFormat(bytes.left(static_cast<qsizetype>(got)));
  if (format.isEmpty()) {
    // The bitmap loader reads no more of the file than its headers call for.
    file.reset();
    return LoadBitmapFile(path, maxPixels);
  }
  try {
    got += file->read(bytes.data() + got, bytes.size() - got);
  } catch (const EInOutError&) {
    throw EReadError();
  }
  bytes.truncate(static_cast<qsizetype>(got));
  return decodeWithPlugin(bytes, format, maxPixels);
}

TPicture PictureFromImage(const QImage& image) {
  if (!PictureSizeAllowed(image.width(), image.height())) throw EOutOfMemory();
  return pictureFromImage(image);
}

QImage PreviewPictureFile(const QString& path, QSize box, std::optional<TPicture>* whole) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const auto fitted = [box](const QImage& image) {
    if (image.width() <= box.width() && image.height() <= box.height()) return image.copy();
    return image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  };
  try {
    const QByteArray format = pluginFormat(file.peek(HeadBytes));
    if (!format.isEmpty()) {
      if (file.size() > qint64{MaxFileBytes}) return {};
      return fitted(
          PictureAsImage(pictureFromImage(readWithPlugin(file.readAll(), format, MaxPreviewPixels, box))));
    }
    file.close();
    TPicture picture =
        LoadBitmapFile(path, whole ? std::numeric_limits<std::int64_t>::max() : MaxPreviewPixels);
    if (picture.empty()) return {};
    const QImage image = fitted(PictureAsImage(picture));
    if (whole) *whole = std::move(picture);
    return image;
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace tovrell
