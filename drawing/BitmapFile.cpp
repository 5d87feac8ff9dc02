#include "BitmapFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;

constexpr quint32 CompressionRgb = 0;
constexpr quint32 CompressionRle8 = 1;
constexpr quint32 CompressionRle4 = 2;
constexpr quint32 CompressionBitFields = 3;

const char* const StreamReadError = "Stream read error";
const char* const InvalidBitmap = "Bitmap image is not valid";

[[noreturn]] void throwReadError() { throw EReadError(StreamReadError); }
[[noreturn]] void throwInvalid() { throw EInvalidGraphic(InvalidBitmap); }

// Little-endian fields at stated offsets; the caller has checked the length.
quint16 u16(const QByteArray& b, qint64 at) {
  const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
  return static_cast<quint16>(p[0] | (p[1] << 8));
}

quint32 u32(const QByteArray& b, qint64 at) {
  const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
  return quint32{p[0]} | (quint32{p[1]} << 8) | (quint32{p[2]} << 16) | (quint32{p[3]} << 24);
}

void requireBytes(const QByteArray& b, qint64 end) {
  if (b.size() < end) throwReadError();
}

// One colour channel of a bit-field pixel: its mask, where it starts and
// the largest value it holds, so any width scales to the full 0..255 range.
struct Channel {
  quint32 mask = 0;
  int shift = 0;
  quint32 max = 0;

  static std::optional<Channel> fromMask(quint32 mask) {
    if (mask == 0) return std::nullopt;
    const int shift = std::countr_zero(mask);
    const quint32 bits = mask >> shift;
    if ((bits & (bits + 1)) != 0) return std::nullopt;  // not one contiguous run
    return Channel{mask, shift, bits};
  }

  uchar scale(quint64 v) const { return static_cast<uchar>((v * 255 + max / 2) / max); }
};

// A channel's 8-bit values looked up rather than divided for every pixel,
// for channels of up to 16 bits (all 16-bit pictures, nearly all 32-bit).
class ChannelReader {
public:
  explicit ChannelReader(const Channel& c) : channel_(c) {
    if (c.max <= 0xFFFF) {
      table_.resize(c.max + 1);
      for (quint32 v = 0; v <= c.max; ++v) table_[v] = c.scale(v);
    }
  }
  uchar operator()(quint32 pixel) const {
    const quint32 v = (pixel & channel_.mask) >> channel_.shift;
    return table_.empty() ? channel_.scale(v) : table_[v];
  }

private:
  Channel channel_;
  std::vector<uchar> table_;
};

struct BitmapHeader {
  quint32 headerSize = 0;
  qint64 width = 0;
  qint64 height = 0;  // always positive; topDown tells the row order
  bool topDown = false;
  int bits = 0;
  quint32 compression = CompressionRgb;
  quint32 imageSize = 0;
  qint64 paletteEnd = 0;
  qint64 dataStart = 0;
  std::array<Channel, 3> channels{};  // red, green, blue; for direct colour only

  bool core() const { return headerSize == CoreHeaderSize; }
  qint64 stride() const { return ((width * bits + 31) / 32) * 4; }
  bool directColour() const { return bits == 16 || compression == CompressionBitFields; }
};

BitmapHeader readHeader(const QByteArray& b) {
  if (b.size() < FileHeaderSize) throwReadError();
  if (b[0] != 'B' || b[1] != 'M') throwInvalid();
  const quint32 offBits = u32(b, 10);

  requireBytes(b, FileHeaderSize + 4);
  BitmapHeader h;
  h.headerSize = u32(b, FileHeaderSize);
  quint32 planes = 0;
  quint32 coloursUsed = 0;
  if (h.core()) {
    requireBytes(b, FileHeaderSize + CoreHeaderSize);
    h.width = u16(b, 18);
    h.height = u16(b, 20);
    planes = u16(b, 22);
    h.bits = u16(b, 24);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) throwInvalid();
  } else {
    switch (h.headerSize) {
    case 40: case 52: case 56: case 64: case 108: case 124: break;
    default: throwInvalid();
    }
    requireBytes(b, FileHeaderSize + h.headerSize);
    h.width = static_cast<qint32>(u32(b, 18));
    const qint32 height = static_cast<qint32>(u32(b, 22));
    planes = u16(b, 26);
    h.bits = u16(b, 28);
    h.compression = u32(b, 30);
    h.imageSize = u32(b, 34);
    coloursUsed = u32(b, 46);
    h.topDown = height < 0;
    h.height = h.topDown ? -qint64{height} : qint64{height};
  }
  if (planes != 1 || h.width <= 0 || h.height <= 0) throwInvalid();

  switch (h.compression) {
  case CompressionRgb:
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 && h.bits != 32)
      throwInvalid();
    break;
  case CompressionRle8:
  case CompressionRle4:
    // Run-length pictures are stored bottom-up only.
    if (h.bits != (h.compression == CompressionRle8 ? 8 : 4) || h.topDown) throwInvalid();
    break;
  case CompressionBitFields:
    // The 64-byte OS/2 header gives this value another meaning (Huffman).
    if ((h.bits != 16 && h.bits != 32) || h.headerSize == 64) throwInvalid();
    break;
  default:
    throwInvalid();
  }

  qint64 afterHeader = FileHeaderSize + h.headerSize;
  if (h.compression == CompressionBitFields) {
    // A 40-byte header is followed by the three masks; longer ones hold them.
    const qint64 masksAt = FileHeaderSize + InfoHeaderSize;
    if (h.headerSize == InfoHeaderSize) afterHeader += 12;
    requireBytes(b, masksAt + 12);
    for (int i = 0; i < 3; ++i) {
      const quint32 mask = u32(b, masksAt + 4 * i);
      if (h.bits == 16 && mask > 0xFFFF) throwInvalid();
      const auto channel = Channel::fromMask(mask);
      if (!channel) throwInvalid();
      h.channels[static_cast<std::size_t>(i)] = *channel;
    }
  } else if (h.bits == 16) {
    h.channels = {*Channel::fromMask(0x7C00), *Channel::fromMask(0x03E0), *Channel::fromMask(0x001F)};
  }

  h.paletteEnd = afterHeader;
  if (h.bits <= 8) {
    const quint32 full = 1u << h.bits;
    if (coloursUsed > full) throwInvalid();
    const qint64 entries = coloursUsed != 0 ? coloursUsed : full;
    h.paletteEnd += entries * (h.core() ? 3 : 4);
    requireBytes(b, h.paletteEnd);
  }
  // Pixels start where the file header says, unless that points back into
  // the headers, where such files mean "right after the palette".
  h.dataStart = std::max<qint64>(h.paletteEnd, offBits);

  if (h.width * h.height > MaxBitmapPixels) throw EOutOfMemory("Out of memory");
  if (h.compression == CompressionRle8 || h.compression == CompressionRle4)
    requireBytes(b, h.dataStart + std::max<qint64>(h.imageSize, 1));
  else
    requireBytes(b, h.dataStart + h.stride() * h.height);
  return h;
}

TPicture pictureFromImage(QImage image) {
  // Bit-field alpha carries no colour; the picture keeps the colour bytes.
  if (image.format() == QImage::Format_ARGB32) image.reinterpretAsFormat(QImage::Format_RGB32);
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  TPicture picture;
  picture.Width = bgr.width();
  picture.Height = bgr.height();
  const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(bgr.width());
  picture.Pixels.resize(picture.byteCount());
  for (int y = 0; y < bgr.height(); ++y)
    std::memcpy(picture.Pixels.data() + rowBytes * static_cast<std::size_t>(y), bgr.constScanLine(y),
                rowBytes);
  return picture;
}

// 16-bit and bit-field pictures are decoded here: Qt's reader scales a 5-bit
// channel by shifting alone (white would come out as 248, 248, 248), turns
// channels wider than 8 bits black, and does not know the 52- and 56-byte
// headers that carry the masks.
TPicture decodeDirectColour(const QByteArray& b, const BitmapHeader& h) {
  TPicture picture;
  picture.Width = static_cast<std::int32_t>(h.width);
  picture.Height = static_cast<std::int32_t>(h.height);
  picture.Pixels.resize(picture.byteCount());
  const int bytesPerPixel = h.bits / 8;
  const ChannelReader red(h.channels[0]), green(h.channels[1]), blue(h.channels[2]);
  const auto* data = reinterpret_cast<const uchar*>(b.constData()) + h.dataStart;
  std::uint8_t* out = picture.Pixels.data();
  for (qint64 y = 0; y < h.height; ++y) {
    const qint64 fileRow = h.topDown ? y : h.height - 1 - y;
    const uchar* p = data + fileRow * h.stride();
    for (qint64 x = 0; x < h.width; ++x, p += bytesPerPixel) {
      const quint32 pixel = bytesPerPixel == 2
                                ? quint32{p[0]} | (quint32{p[1]} << 8)
                                : quint32{p[0]} | (quint32{p[1]} << 8) | (quint32{p[2]} << 16) |
                                      (quint32{p[3]} << 24);
      *out++ = blue(pixel);
      *out++ = green(pixel);
      *out++ = red(pixel);
    }
  }
  return picture;
}

// Qt's reader takes the 52- and 56-byte headers for core headers; their
// first 40 bytes are the ordinary header, so hand it just those.
QByteArray withPlainInfoHeader(const QByteArray& b, const BitmapHeader& h) {
  if (h.headerSize != 52 && h.headerSize != 56) return b;
  const qint64 dropped = h.headerSize - InfoHeaderSize;
  QByteArray plain = b.left(FileHeaderSize + InfoHeaderSize) + b.mid(FileHeaderSize + h.headerSize);
  auto put32 = [&plain](qint64 at, quint32 v) {
    for (int i = 0; i < 4; ++i) plain[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(10, static_cast<quint32>(h.dataStart - dropped));
  put32(FileHeaderSize, InfoHeaderSize);
  return plain;
}

TPicture decodeWithQt(const QByteArray& b, const BitmapHeader& h) {
  QByteArray bytes = withPlainInfoHeader(b, h);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAutoTransform(false);
  // Run-length data may skip pixels; they are palette entry 0, not whatever
  // the memory held.
  QImage image;
  if (h.compression == CompressionRle8 || h.compression == CompressionRle4) {
    image = QImage(static_cast<int>(h.width), static_cast<int>(h.height), QImage::Format_Indexed8);
    image.fill(0);
  }
  if (!reader.read(&image) || image.isNull()) throwInvalid();
  return pictureFromImage(std::move(image));
}

QString openFailureReason(const QString& path, const QFile& file) {
#ifndef Q_OS_WIN
  if (QFileInfo(path).isDir()) return QString::fromLocal8Bit(std::strerror(EISDIR));
#endif
  QString reason = file.errorString();
  while (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

}  // namespace

TPicture DecodeBitmap(const QByteArray& bytes) {
  if (bytes.isEmpty()) return {};
  const BitmapHeader header = readHeader(bytes);
  return header.directColour() ? decodeDirectColour(bytes, header) : decodeWithQt(bytes, header);
}

TPicture LoadBitmapFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || QFileInfo(path).isDir()) {
    const QString fullPath = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, openFailureReason(path, file)).toStdString());
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throwReadError();
  return DecodeBitmap(bytes);
}
