#include "BitmapFile.h"

#include "OsFile.h"
#include "OsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <sys/uio.h>
#endif

namespace tovrell {

namespace {

constexpr qint64 FileHeaderSize = 14;
constexpr quint32 CoreHeaderSize = 12;
constexpr quint32 InfoHeaderSize = 40;
constexpr qint64 MasksAt = FileHeaderSize + InfoHeaderSize;

constexpr quint32 CompressionRgb = 0;
constexpr quint32 CompressionRle8 = 1;
constexpr quint32 CompressionRle4 = 2;
constexpr quint32 CompressionBitFields = 3;
constexpr quint32 CompressionAlphaBitFields = 6;

[[noreturn]] void throwReadError() { throw EReadError(); }
[[noreturn]] void throwInvalid() { throw EInvalidGraphic(); }

// The bytes of a picture file, fetched only as far as its headers call for:
// a file on disk is measured before anything is taken for it, and a stream
// (a pipe, a device) grows the buffer only as bytes arrive. Past the headers,
// a file on disk can also be read on in sequence straight into the caller's
// memory, so its pixels need no copy of the file beside the picture.
class FileBytes {
 public:
  explicit FileBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
  explicit FileBytes(tovrell::TOsFile& file) : file_(&file) {
    if (const auto size = file.diskSize())
      size_ = static_cast<qint64>(std::min<std::uint64_t>(*size, INT64_MAX));
  }

  const QByteArray& bytes() const { return bytes_; }
  qint64 size() const { return bytes_.size(); }
  // A file whose length is known before it is read.
  bool onDisk() const { return file_ && size_; }

  // Reads on until `end` bytes are held or the file ends.
  void readUpTo(qint64 end) {
    if (!file_ || bytes_.size() >= end) return;
    if (size_) end = std::min(end, *size_);
    while (bytes_.size() < end) {
      const qint64 held = bytes_.size();
      // A stream's buffer no more than doubles before its bytes have come.
      const qint64 step = size_ ? end - held : std::min(end - held, std::max(held, StreamStep));
      bytes_.resize(held + step);
      const qint64 got = readFile(bytes_.data() + held, step);
      bytes_.resize(held + got);
      if (got < step) break;
    }
    position_ = bytes_.size();
  }

  // "Stream read error" unless the file holds at least `end` bytes.
  void require(qint64 end) {
    requireLength(end);
    readUpTo(end);
    if (bytes_.size() < end) throwReadError();
  }

  // "Stream read error" unless a file on disk is at least `end` bytes long;
  // nothing is read.
  void requireLength(qint64 end) const {
    if (size_ && end > *size_) throwReadError();
  }

  // Reads the `count` bytes that follow what was read so far into `out`.
  void readOn(void* out, qint64 count) {
    if (readFile(out, count) < count) throwReadError();
    position_ += count;
  }

  // A stretch of memory for the bytes that follow.
  struct Piece {
    void* at;
    std::size_t size;  // never 0
  };

  // Reads the bytes that follow into `pieces` in turn, in as few calls to
  // the system as it allows.
  void readOn(const std::vector<Piece>& pieces) {
#ifdef _WIN32
    for (const Piece& piece : pieces) readOn(piece.at, static_cast<qint64>(piece.size));
#else
    std::array<iovec, 1024> batch;  // IOV_MAX on Linux
    for (std::size_t next = 0; next < pieces.size();) {
      const std::size_t count = std::min(batch.size(), pieces.size() - next);
      for (std::size_t i = 0; i < count; ++i) batch[i] = {pieces[next + i].at, pieces[next + i].size};
      readScattered(batch.data(), static_cast<int>(count));
      next += count;
    }
#endif
  }

  // Reads past whatever comes before `offset`, which lies at or after what
  // was read so far.
  void skipTo(qint64 offset) {
    if (offset < position_) throwInvalid();
    std::array<char, 16 * 1024> scratch;
    while (position_ < offset) readOn(scratch.data(), std::min<qint64>(offset - position_, scratch.size()));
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

#ifndef _WIN32
  void readScattered(iovec* pieces, int count) {
    while (count > 0) {
      ssize_t got = ::readv(file_->handle(), pieces, count);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) throwReadError();
      position_ += got;
      // A read may stop anywhere, even inside a piece.
      for (; count > 0 && static_cast<std::size_t>(got) >= pieces->iov_len; ++pieces, --count)
        got -= static_cast<ssize_t>(pieces->iov_len);
      if (count > 0) {
        pieces->iov_base = static_cast<char*>(pieces->iov_base) + got;
        pieces->iov_len -= static_cast<std::size_t>(got);
      }
    }
  }
#endif

  qint64 readFile(void* out, qint64 count) {
    try {
      return static_cast<qint64>(file_->read(out, static_cast<std::size_t>(count)));
    } catch (const EInOutError&) {
      throwReadError();
    }
  }

  QByteArray bytes_;
  tovrell::TOsFile* file_ = nullptr;
  std::optional<qint64> size_;
  qint64 position_ = 0;
};

// One colour channel of a bit-field pixel: its mask, where it starts and
// the largest value it holds, so any width scales to the full 0..255 range.
// A channel with no bits is always 0.
struct Channel {
  quint32 mask = 0;
  int shift = 0;
  quint32 max = 0;

  static std::optional<Channel> fromMask(quint32 mask) {
    if (mask == 0) return Channel{};
    const int shift = std::countr_zero(mask);
    const quint32 bits = mask >> shift;
    if ((bits & (bits + 1)) != 0) return std::nullopt;  // not one contiguous run
    return Channel{mask, shift, bits};
  }

  uchar scale(quint64 v) const { return max == 0 ? 0 : static_cast<uchar>((v * 255 + max / 2) / max); }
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
  qint64 dataStart = 0;
  std::array<Channel, 3> channels{};  // red, green, blue; for direct colour only

  bool core() const { return headerSize == CoreHeaderSize; }
  bool runLength() const { return compression == CompressionRle8 || compression == CompressionRle4; }
  qint64 stride() const { return ((width * bits + 31) / 32) * 4; }
  qint64 paletteEntrySize() const { return core() ? 3 : 4; }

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

  const bool bitFields = h.compression == CompressionBitFields || h.compression == CompressionAlphaBitFields;
  switch (h.compression) {
    case CompressionRgb:
      if (h.bits != 1 && h.bits != 2 && h.bits != 4 && h.bits != 8 && h.bits != 16 && h.bits != 24 &&
          h.bits != 32)
        throwInvalid();
      break;
    case CompressionRle8:
    case CompressionRle4:
      // Run-length pictures are stored bottom-up only.
      if (h.bits != (h.compression == CompressionRle8 ? 8 : 4) || h.topDown) throwInvalid();
      break;
    case CompressionBitFields:
    case CompressionAlphaBitFields:
      // The 64-byte OS/2 header gives these values other meanings (Huffman, RLE24).
      if ((h.bits != 16 && h.bits != 32) || h.headerSize == 64) throwInvalid();
      break;
    default: throwInvalid();
  }

  qint64 afterHeader = FileHeaderSize + h.headerSize;
  if (bitFields) {
    // The masks follow the 40-byte header, or are part of a longer one. The
    // alpha mask is read past: a bitmap's alpha is dropped.
    const qint64 masksEnd = MasksAt + (h.compression == CompressionAlphaBitFields ? 16 : 12);
    afterHeader = std::max(afterHeader, masksEnd);
    f.require(masksEnd);
    for (int i = 0; i < 3; ++i) {
      const quint32 mask = f.u32(MasksAt + 4 * i);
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

  // Pixels start where the file header says, unless that points back into
  // the headers, where such files mean "right after the palette they claim".
  // A palette claimed longer than the room before the pixels, or than the
  // picture's indices can reach, is read only as far as both allow.
  h.paletteStart = afterHeader;
  const qint64 claimed = coloursUsed != 0 || h.bits > 8 ? qint64{coloursUsed} : qint64{1} << h.bits;
  h.dataStart = offBits >= afterHeader ? qint64{offBits} : afterHeader + claimed * h.paletteEntrySize();
  if (h.bits <= 8) {
    h.paletteEntries =
        std::min({claimed, qint64{1} << h.bits, (h.dataStart - afterHeader) / h.paletteEntrySize()});
    if (h.paletteEntries == 0) throwInvalid();
    f.require(h.paletteStart + h.paletteEntries * h.paletteEntrySize());
  }
  return h;
}

TPicture emptyPicture(const BitmapHeader& h) {
  TPicture picture;
  picture.Width = static_cast<std::int32_t>(h.width);
  picture.Height = static_cast<std::int32_t>(h.height);
  picture.Pixels.resize(picture.byteCount());
  return picture;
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
  for (; palette.entries < h.paletteEntries; ++palette.entries, at += h.paletteEntrySize())
    palette.bgr[palette.entries] = {at[0], at[1], at[2]};
  return palette;
}

// Turns one stored row into one row of the picture. The form is settled
// once, so each row runs one tight loop of its own kind.
class RowConverter {
 public:
  RowConverter(const BitmapHeader& h, const Palette& palette)
      : width_(h.width),
        bits_(h.bits),
        palette_(palette),
        red_(h.channels[0]),
        green_(h.channels[1]),
        blue_(h.channels[2]) {
    plainBytes_ = h.bits == 32 && h.channels[0].mask == 0xFF0000 && h.channels[1].mask == 0x00FF00 &&
                  h.channels[2].mask == 0x0000FF;
    // Every 16-bit value's colour, worked out once: one look-up a pixel
    // instead of one for each channel, for pictures with more pixels than
    // the table has entries.
    if (h.bits == 16 && h.width * h.height >= 0x10000) {
      sixteen_.resize(0x10000);
      for (quint32 v = 0; v <= 0xFFFF; ++v) sixteen_[v] = {blue_(v), green_(v), red_(v)};
    }
  }

  // Everything the loops read is held in locals: the bytes they write could
  // otherwise be anything, this object included, and be read again each time.
  void operator()(const uchar* in, std::uint8_t* out) const {
    const qint64 width = width_;
    switch (bits_) {
      case 24: std::memcpy(out, in, static_cast<std::size_t>(3 * width)); break;
      case 32:
        if (plainBytes_) {
          for (qint64 x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
          }
        } else {
          for (qint64 x = 0; x < width; ++x, in += 4)
            putFields(out, quint32{in[0]} | (quint32{in[1]} << 8) | (quint32{in[2]} << 16) |
                               (quint32{in[3]} << 24));
        }
        break;
      case 16:
        if (!sixteen_.empty()) {
          const auto* colours = sixteen_.data();
          for (qint64 x = 0; x < width; ++x, in += 2, out += 3)
            std::memcpy(out, colours[quint32{in[0]} | (quint32{in[1]} << 8)].data(), 3);
        } else {
          for (qint64 x = 0; x < width; ++x, in += 2) putFields(out, quint32{in[0]} | (quint32{in[1]} << 8));
        }
        break;
      case 8: {
        // The row is checked once it is done, so the loop has no way out.
        const auto* colours = palette_.bgr.data();
        const unsigned entries = palette_.entries;
        bool unknown = false;
        for (qint64 x = 0; x < width; ++x, out += 3) {
          unknown |= in[x] >= entries;
          std::memcpy(out, colours[in[x]].data(), 3);
        }
        if (unknown) throwInvalid();
        break;
      }
      default: {  // 1, 2 or 4 bits, the leftmost pixel in the highest bits
        const int bits = bits_;
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (qint64 x = 0; x < width; ++x, out += 3) {
          const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
          palette_.put(out, (in[x / perByte] >> shift) & mask);
        }
      }
    }
  }

 private:
  void putFields(std::uint8_t*& out, quint32 pixel) const {
    *out++ = blue_(pixel);
    *out++ = green_(pixel);
    *out++ = red_(pixel);
  }

  qint64 width_;
  int bits_;
  const Palette& palette_;
  ChannelReader red_, green_, blue_;
  bool plainBytes_ = false;
  std::vector<std::array<std::uint8_t, 3>> sixteen_;
};

// Where stored row `row` (counted in file order) goes in the picture.
std::uint8_t* pictureRow(TPicture& picture, const BitmapHeader& h, qint64 row) {
  const qint64 y = h.topDown ? row : h.height - 1 - row;
  return picture.Pixels.data() + static_cast<std::size_t>(y) * 3 * static_cast<std::size_t>(h.width);
}

// Uncompressed pixels already in memory, converted row by row.
TPicture decodeRowsInMemory(const QByteArray& b, const BitmapHeader& h, const Palette& palette) {
  TPicture picture = emptyPicture(h);
  const RowConverter convert(h, palette);
  const auto* data = reinterpret_cast<const uchar*>(b.constData()) + h.dataStart;
  for (qint64 row = 0; row < h.height; ++row) convert(data + row * h.stride(), pictureRow(picture, h, row));
  return picture;
}

// A 24-bit file's rows are the picture's rows: they are read from the file
// straight into their places, the padding after each into a scrap, in a few
// calls to the system.
void readRowsInPlace(FileBytes& f, const BitmapHeader& h, TPicture& picture) {
  const auto rowBytes = static_cast<std::size_t>(3 * h.width);
  const auto padding = static_cast<std::size_t>(h.stride()) - rowBytes;
  if (padding == 0 && h.topDown) {
    f.readOn({{picture.Pixels.data(), rowBytes * static_cast<std::size_t>(h.height)}});
    return;
  }
  static std::array<char, 4> scrap;
  std::vector<FileBytes::Piece> pieces;
  pieces.reserve(static_cast<std::size_t>(2 * h.height));
  for (qint64 row = 0; row < h.height; ++row) {
    pieces.push_back({pictureRow(picture, h, row), rowBytes});
    if (padding != 0 && row + 1 < h.height) pieces.push_back({scrap.data(), padding});
  }
  f.readOn(pieces);
}

// Uncompressed pixels of a file on disk, read in blocks of rows small enough
// to stay in the processor's cache while they are converted.
TPicture decodeRowsFromFile(FileBytes& f, const BitmapHeader& h, const Palette& palette) {
  f.requireLength(h.dataEnd());
  TPicture picture = emptyPicture(h);
  f.skipTo(h.dataStart);
  if (h.bits == 24) {
    readRowsInPlace(f, h, picture);
    return picture;
  }
  const RowConverter convert(h, palette);
  constexpr qint64 BlockBytes = 256 * 1024;
  const qint64 rowsPerBlock = std::clamp<qint64>(BlockBytes / h.stride(), 1, h.height);
  std::vector<uchar> block(static_cast<std::size_t>(rowsPerBlock * h.stride()));
  for (qint64 row = 0; row < h.height;) {
    const qint64 rows = std::min(rowsPerBlock, h.height - row);
    f.readOn(block.data(), rows * h.stride());
    for (qint64 i = 0; i < rows; ++i, ++row)
      convert(block.data() + i * h.stride(), pictureRow(picture, h, row));
  }
  return picture;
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
TPicture decodeRunLength(const QByteArray& b, const BitmapHeader& h, const Palette& palette) {
  const auto* data = reinterpret_cast<const uchar*>(b.constData()) + h.dataStart;
  const auto* end = reinterpret_cast<const uchar*>(b.constData()) + b.size();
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

TPicture decode(FileBytes& f, std::int64_t maxPixels) {
  f.readUpTo(FileHeaderSize);
  if (f.size() == 0) return {};
  const BitmapHeader h = readHeader(f);
  if (!tovrell::PictureSizeAllowed(h.width, h.height) || h.width * h.height > maxPixels) throw EOutOfMemory();
  const Palette palette = readPalette(f.bytes(), h);
  if (h.runLength()) {
    f.require(h.dataEnd());
    f.readUpTo(h.runLengthEnd());
    return decodeRunLength(f.bytes(), h, palette);
  }
  if (f.onDisk()) return decodeRowsFromFile(f, h, palette);
  f.require(h.dataEnd());
  return decodeRowsInMemory(f.bytes(), h, palette);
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

}  // namespace tovrell
