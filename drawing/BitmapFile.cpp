#include "BitmapFile.h"

#include "OsFile.h"
#include "OsPath.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace tovrell {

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

// The bytes of a picture file, fetched only as far as its headers call for:
// a file on disk is measured before anything is taken for it, and a stream
// (a pipe, a device) grows the buffer only as bytes arrive.
class FileBytes {
 public:
  explicit FileBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
  explicit FileBytes(tovrell::TOsFile& file) : file_(&file) {
    if (const auto size = file.diskSize())
      size_ = static_cast<qint64>(std::min<std::uint64_t>(*size, INT64_MAX));
  }

  const QByteArray& bytes() const { return bytes_; }
  qint64 size() const { return bytes_.size(); }

  // Reads on until `end` bytes are held or the file ends.
  void readUpTo(qint64 end) {
    if (!file_ || bytes_.size() >= end) return;
    if (size_) end = std::min(end, *size_);
    while (bytes_.size() < end) {
      const qint64 held = bytes_.size();
      // A stream's buffer no more than doubles before its bytes have come.
      const qint64 step = size_ ? end - held : std::min(end - held, std::max(held, StreamStep));
      bytes_.resize(held + step);
      qint64 got = 0;
      try {
        got = static_cast<qint64>(file_->read(bytes_.data() + held, static_cast<std::size_t>(step)));
      } catch (const EInOutError&) {
        throwReadError();
      }
      bytes_.resize(held + got);
      if (got < step) break;
    }
  }

  // "Stream read error" unless the file holds at least `end` bytes.
  void require(qint64 end) {
    if (size_ && end > *size_) throwReadError();
    readUpTo(end);
    if (bytes_.size() < end) throwReadError();
  }

  // Little-endian fields at stated offsets, within what require() asked for.
  quint16 u16(qint64 at) const {
    const auto* p = reinterpret_cast<const uchar*>(bytes_.constData()) + at;
    return static_cast<quint16>(p[0] | (p[1] << 8));
  }
  quint32 u32(qint64 at) const {
    const auto* p = reinterpret_cast<const uchar*>(bytes_.constData()) + at;
    return quint32{p[0]} | (quint32{p[1]} << 8) | (quint32{p[2]} << 16) | (quint32{p[3]} << 24);
  }

 private:
  static constexpr qint64 StreamStep = 64 * 1024;

  QByteArray bytes_;
  tovrell::TOsFile* file_ = nullptr;
  std::optional<qint64> size_;
};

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
  qint64 paletteStart = 0;
  qint64 paletteEntries = 0;
  qint64 paletteEnd = 0;
  qint64 dataStart = 0;
  std::array<Channel, 3> channels{};  // red, green, blue; for direct colour only

  bool core() const { return headerSize == CoreHeaderSize; }
  bool runLength() const { return compression == CompressionRle8 || compression == CompressionRle4; }
  qint64 stride() const { return ((width * bits + 31) / 32) * 4; }
  bool directColour() const { return bits >= 16; }

  // Where the pixel data must at least reach. Run-length data is as long as
  // its header says.
  qint64 dataEnd() const {
    return dataStart + (runLength() ? std::max<qint64>(imageSize, 1) : stride() * height);
  }
  // How far a run-length picture's data may usefully go: runs of one pixel,
  // every row ended, the picture ended (2 bytes each). A header that claims
  // more is taken at its word.
  qint64 runLengthEnd() const { return std::max(dataEnd(), dataStart + 2 * width * height + 2 * height + 2); }
};

// Reads and checks the file header, the bitmap header, the masks and the
// palette: everything but the pixels.
BitmapHeader readHeader(FileBytes& f) {
  f.require(FileHeaderSize);
  if (f.bytes()[0] != 'B' || f.bytes()[1] != 'M') throwInvalid();
  const quint32 offBits = f.u32(10);

  f.require(FileHeaderSize + 4);
  BitmapHeader h;
  h.headerSize = f.u32(FileHeaderSize);
  quint32 planes = 0;
  quint32 coloursUsed = 0;
  if (h.core()) {
    f.require(FileHeaderSize + CoreHeaderSize);
    h.width = f.u16(18);
    h.height = f.u16(20);
    planes = f.u16(22);
    h.bits = f.u16(24);
    if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) throwInvalid();
  } else {
    switch (h.headerSize) {
      case 40:
      case 52:
      case 56:
      case 64:
      case 108:
      case 124: break;
      default: throwInvalid();
    }
    f.require(FileHeaderSize + h.headerSize);
    h.width = static_cast<qint32>(f.u32(18));
    const qint32 height = static_cast<qint32>(f.u32(22));
    planes = f.u16(26);
    h.bits = f.u16(28);
    h.compression = f.u32(30);
    h.imageSize = f.u32(34);
    coloursUsed = f.u32(46);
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
    default: throwInvalid();
  }

  qint64 afterHeader = FileHeaderSize + h.headerSize;
  if (h.compression == CompressionBitFields) {
    // A 40-byte header is followed by the three masks; longer ones hold them.
    const qint64 masksAt = FileHeaderSize + InfoHeaderSize;
    if (h.headerSize == InfoHeaderSize) afterHeader += 12;
    f.require(masksAt + 12);
    for (int i = 0; i < 3; ++i) {
      const quint32 mask = f.u32(masksAt + 4 * i);
      if (h.bits == 16 && mask > 0xFFFF) throwInvalid();
      const auto channel = Channel::fromMask(mask);
      if (!channel) throwInvalid();
      h.channels[static_cast<std::size_t>(i)] = *channel;
    }
  } else if (h.bits == 16) {
    h.channels = {*Channel::fromMask(0x7C00), *Channel::fromMask(0x03E0), *Channel::fromMask(0x001F)};
  } else if (h.bits == 32) {
    h.channels = {*Channel::fromMask(0xFF0000), *Channel::fromMask(0x00FF00), *Channel::fromMask(0x0000FF)};
  }

  h.paletteStart = h.paletteEnd = afterHeader;
  if (h.bits <= 8) {
    const quint32 full = 1u << h.bits;
    if (coloursUsed > full) throwInvalid();
    h.paletteEntries = coloursUsed != 0 ? coloursUsed : full;
    h.paletteEnd += h.paletteEntries * (h.core() ? 3 : 4);
    f.require(h.paletteEnd);
  }
  // Pixels start where the file header says, unless that points back into
  // the headers, where such files mean "right after the palette".
  h.dataStart = std::max<qint64>(h.paletteEnd, offBits);
  return h;
}

TPicture emptyPicture(const BitmapHeader& h) {
  TPicture picture;
  picture.Width = static_cast<std::int32_t>(h.width);
  picture.Height = static_cast<std::int32_t>(h.height);
  picture.Pixels.resize(picture.byteCount());
  return picture;
}

// 16-, 24- and 32-bit pictures are decoded here, straight into the picture:
// Qt's reader scales a 5-bit channel by shifting alone (white would come out
// as 248, 248, 248), turns channels wider than 8 bits black, does not know
// the 52- and 56-byte headers that carry the masks, and works through a
// 32-bit image of its own that would cost a third more memory than the
// picture.
TPicture decodeDirectColour(const QByteArray& b, const BitmapHeader& h) {
  TPicture picture = emptyPicture(h);
  const auto* data = reinterpret_cast<const uchar*>(b.constData()) + h.dataStart;
  const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(h.width);
  std::uint8_t* out = picture.Pixels.data();
  auto fileRow = [&](qint64 y) { return data + (h.topDown ? y : h.height - 1 - y) * h.stride(); };
  if (h.bits == 24) {  // the picture's own layout
    for (qint64 y = 0; y < h.height; ++y, out += rowBytes) std::memcpy(out, fileRow(y), rowBytes);
    return picture;
  }
  const int bytesPerPixel = h.bits / 8;
  const ChannelReader red(h.channels[0]), green(h.channels[1]), blue(h.channels[2]);
  for (qint64 y = 0; y < h.height; ++y) {
    const uchar* p = fileRow(y);
    for (qint64 x = 0; x < h.width; ++x, p += bytesPerPixel) {
      const quint32 pixel = bytesPerPixel == 2 ? quint32{p[0]} | (quint32{p[1]} << 8)
                                               : quint32{p[0]} | (quint32{p[1]} << 8) |
                                                     (quint32{p[2]} << 16) | (quint32{p[3]} << 24);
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

// A palette in the picture's BGR order, with as many entries as the file has.
struct Palette {
  std::array<std::array<std::uint8_t, 3>, 256> bgr{};
  unsigned entries = 0;

  // An index the palette has no colour for makes the picture invalid: drawn
  // in any colour it would show something the file does not hold.
  void put(std::uint8_t* out, unsigned index) const {
    if (index >= entries) throwInvalid();
    std::memcpy(out, bgr[index].data(), 3);
  }
};

// The palette as the file gives it.
Palette readPalette(const QByteArray& b, const BitmapHeader& h) {
  Palette palette;
  const auto* at = reinterpret_cast<const uchar*>(b.constData()) + h.paletteStart;
  const int entrySize = h.core() ? 3 : 4;
  for (; palette.entries < h.paletteEntries; ++palette.entries, at += entrySize)
    palette.bgr[palette.entries] = {at[0], at[1], at[2]};
  return palette;
}

// Walks run-length data from `data` to `end`, handing every pixel it sets to
// `put(x, y, index)` with y counted from the bottom row. Each run must stay
// within its row and the picture, and the data must close with the end-of-
// picture mark: anything else is a broken file, not a picture to guess at.
template <class Put>
void walkRunLength(const uchar* data, const uchar* end, const BitmapHeader& h, Put put) {
  const bool four = h.compression == CompressionRle4;
  qint64 x = 0, y = 0;
  auto take = [&]() -> uchar {
    if (data == end) throwInvalid();
    return *data++;
  };
  auto room = [&](qint64 count) {
    if (y >= h.height || x + count > h.width) throwInvalid();
  };
  for (;;) {
    const uchar count = take();
    const uchar value = take();
    if (count > 0) {
      room(count);
      for (qint64 i = 0; i < count; ++i, ++x)
        put(x, y, four ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of the row
        if (y >= h.height) throwInvalid();
        x = 0;
        ++y;
        break;
      case 1: return;  // end of the picture
      case 2: {        // a jump right and up
        const uchar right = take();
        const uchar up = take();
        x += right;
        y += up;
        if (x > h.width || y > h.height) throwInvalid();
        break;
      }
      default: {  // `value` pixels as they are, padded to a whole word
        room(value);
        const qint64 bytes = four ? (value + 1) / 2 : value;
        if (end - data < bytes + bytes % 2) throwInvalid();
        for (qint64 i = 0; i < value; ++i, ++x)
          put(x, y, four ? (i % 2 == 0 ? data[i / 2] >> 4 : data[i / 2] & 0x0F) : data[i]);
        data += bytes + bytes % 2;
      }
    }
  }
}

// Run-length pictures are decoded here. The data is checked in full before
// the picture's memory is taken, so broken data claiming a huge picture costs
// no more than reading it. Pixels the data skips are palette entry 0.
TPicture decodeRunLength(const QByteArray& b, const BitmapHeader& h) {
  const auto* data = reinterpret_cast<const uchar*>(b.constData()) + h.dataStart;
  const auto* end = reinterpret_cast<const uchar*>(b.constData()) + b.size();
  const Palette palette = readPalette(b, h);
  walkRunLength(data, end, h, [&palette](qint64, qint64, unsigned index) {
    if (index >= palette.entries) throwInvalid();
  });
  TPicture picture = emptyPicture(h);
  const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(h.width);
  std::uint8_t* pixels = picture.Pixels.data();
  const std::size_t total = picture.Pixels.size();
  palette.put(pixels, 0);
  for (std::size_t filled = 3; filled < total; filled *= 2)
    std::memcpy(pixels + filled, pixels, std::min(filled, total - filled));
  walkRunLength(data, end, h, [&](qint64 x, qint64 y, unsigned index) {
    palette.put(
        pixels + static_cast<std::size_t>(h.height - 1 - y) * rowBytes + 3 * static_cast<std::size_t>(x),
        index);
  });
  return picture;
}

// Palette pictures go through Qt's reader, into an image made here in the
// size and format the reader uses for them: running out of memory is then
// told apart from a broken file, and the reader's own allocation limit (far
// below the picture-size limit) is not asked.
TPicture decodePalette(const QByteArray& b, const BitmapHeader& h) {
  QImage image(static_cast<int>(h.width), static_cast<int>(h.height),
               h.bits == 1 ? QImage::Format_Mono : QImage::Format_Indexed8);
  if (image.isNull()) throw EOutOfMemory();
  {
    QByteArray bytes = withPlainInfoHeader(b, h);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    reader.setAutoTransform(false);
    if (!reader.read(&image) || image.isNull()) throwInvalid();
  }
  // Qt's reader may order the palette its own way; its indices go with it.
  Palette palette;
  const QList<QRgb> colours = image.colorTable();
  for (; palette.entries < std::min<qsizetype>(colours.size(), 256); ++palette.entries) {
    const QRgb colour = colours[palette.entries];
    palette.bgr[palette.entries] = {static_cast<std::uint8_t>(qBlue(colour)),
                                    static_cast<std::uint8_t>(qGreen(colour)),
                                    static_cast<std::uint8_t>(qRed(colour))};
  }
  TPicture picture = emptyPicture(h);
  std::uint8_t* out = picture.Pixels.data();
  for (int y = 0; y < image.height(); ++y, out += 3 * image.width()) {
    const uchar* line = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      const unsigned index = h.bits == 1 ? (line[x >> 3] >> (7 - (x & 7))) & 1 : line[x];
      palette.put(out + 3 * x, index);
    }
  }
  return picture;
}

TPicture decode(FileBytes& f, std::int64_t maxPixels) {
  f.readUpTo(FileHeaderSize);
  if (f.size() == 0) return {};
  const BitmapHeader h = readHeader(f);
  if (!tovrell::PictureSizeAllowed(h.width, h.height) || h.width * h.height > maxPixels) throw EOutOfMemory();
  f.require(h.dataEnd());
  if (h.runLength()) f.readUpTo(h.runLengthEnd());
  if (h.directColour()) return decodeDirectColour(f.bytes(), h);
  return h.runLength() ? decodeRunLength(f.bytes(), h) : decodePalette(f.bytes(), h);
}

// The system's words for why a file did not open, as the open error shows them.
QString openFailureReason(const EInOutError& error) {
#ifndef Q_OS_WIN
  if (error.OsError != 0) return QString::fromLocal8Bit(std::strerror(error.OsError));
#endif
  QString reason = QString::fromStdString(error.what());
  while (reason.endsWith(QLatin1Char('.'))) reason.chop(1);
  return reason;
}

// Recognising a picture needs no more than this; a larger one is not shown.
constexpr std::int64_t MaxPreviewPixels = std::int64_t{16} * 1024 * 1024;

}  // namespace

TPicture DecodeBitmap(const QByteArray& bytes, std::int64_t maxPixels) {
  FileBytes f(bytes);
  return decode(f, maxPixels);
}

TPicture LoadBitmapFile(const QString& path, std::int64_t maxPixels) {
  std::optional<tovrell::TOsFile> file;
  try {
    file.emplace(tovrell::TOsFile::OpenForReading(tovrell::ToPath(path)));
  } catch (const EInOutError& error) {
    const QString fullPath = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fullPath, openFailureReason(error)).toStdString());
  }
  FileBytes f(*file);
  return decode(f, maxPixels);
}

QImage PreviewPicture(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
  try {
    const TPicture picture = LoadBitmapFile(path, MaxPreviewPixels);
    if (!picture.empty())
      return QImage(picture.Pixels.data(), picture.Width, picture.Height, 3 * picture.Width,
                    QImage::Format_BGR888)
          .copy();
  } catch (const EOutOfMemory&) {
    return {};
  } catch (const std::exception&) {
    // Not a bitmap (an icon, say): Qt's readers may know it, and tell its
    // size from its header.
  }
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  if (size.isValid() && qint64{size.width()} * size.height() > MaxPreviewPixels) return {};
  return reader.read();
}

}  // namespace tovrell
