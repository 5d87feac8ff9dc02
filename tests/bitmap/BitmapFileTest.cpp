#include "BitmapFile.h"
#include "PictureFile.h"
#include "ChildProcess.h"
#include "ExceptionText.h"
#include "FileHelpers.h"
#include "RunAsNobody.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

using namespace tovrell;

namespace {

QString fixture(const char* name) {
  return QStringLiteral(TOVRELL_FIXTURES "/bitmaps/") + QString::fromLatin1(name);
}

// Colours written as 0xRRGGBB, stored as the picture holds them: B, G, R.
std::vector<std::uint8_t> bgr(std::initializer_list<std::uint32_t> colours) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint32_t c : colours) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((c >> 8) & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((c >> 16) & 0xFF));
  }
  return bytes;
}

// The picture most fixtures carry, 3 x 2: red, green, blue over slate, white, black.
const std::vector<std::uint8_t> Standard = bgr({0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000});

constexpr std::uint32_t Light = 0xF0E0D0;
constexpr std::uint32_t Dark = 0x204060;
const std::vector<std::uint8_t> TwoColour =
    bgr({Light, Dark,  Light, Dark,  Dark,  Light, Light, Light, Dark,  Dark,
         Dark,  Light, Dark,  Light, Light, Dark,  Dark,  Dark,  Light, Light});

struct GoodCase {
  const char* file;
  int width;
  int height;
  std::vector<std::uint8_t> pixels;
};

void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.file; }

class ReadsEveryStandardForm : public testing::TestWithParam<GoodCase> {};

TEST_P(ReadsEveryStandardForm, AsTopDownBgrRows) {
  const GoodCase& c = GetParam();
  const TPicture picture = LoadBitmapFile(fixture(c.file));
  EXPECT_EQ(picture.Width, c.width);
  EXPECT_EQ(picture.Height, c.height);
  EXPECT_EQ(picture.Pixels, c.pixels);
}

// Bit-field channels scale to the full range: 31 of 31 is 255, 16 of 31 is
// 132, 8 of 31 is 66, 4 of 31 is 33, 16 of 63 is 65; 512, 256 and 64 of 1023
// are 128, 64 and 16.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, ReadsEveryStandardForm,
    testing::Values(
        GoodCase{"bpp1.bmp", 10, 2, TwoColour}, GoodCase{"bpp1_topdown.bmp", 10, 2, TwoColour},
        GoodCase{"bpp4.bmp", 3, 2, Standard}, GoodCase{"bpp4_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp8.bmp", 3, 2, Standard}, GoodCase{"bpp8_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp8_v2header.bmp", 3, 2, Standard}, GoodCase{"bpp8_os2v2header.bmp", 3, 2, Standard},
        GoodCase{"rle8.bmp", 3, 2, Standard}, GoodCase{"rle4.bmp", 3, 2, Standard},
        GoodCase{"rle8_delta.bmp", 4, 2,
                 bgr({0x123456, 0x123456, 0x123456, 0xFF0000, 0xFF0000, 0x123456, 0x123456, 0x123456})},
        GoodCase{"bpp16_555.bmp", 3, 2, bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844221})},
        GoodCase{"bpp16_555_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844221})},
        GoodCase{"bpp16_565_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844121})},
        GoodCase{"bpp16_565_v3header.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844121})},
        GoodCase{"bpp24.bmp", 3, 2, Standard}, GoodCase{"bpp24_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp24_v4header.bmp", 3, 2, Standard}, GoodCase{"bpp32.bmp", 3, 2, Standard},
        GoodCase{"bpp32_alpha.bmp", 3, 2, Standard},
        GoodCase{"bpp32_10bit_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x804010})},
        GoodCase{"os2_core.bmp", 3, 2, Standard}, GoodCase{"empty.bmp", 0, 0, {}}),
    [](const testing::TestParamInfo<GoodCase>& info) {
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

enum class Failure { Read, Invalid };

struct BadCase {
  const char* file;
  Failure failure;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.file; }

class RefusesBrokenFiles : public testing::TestWithParam<BadCase> {};

TEST_P(RefusesBrokenFiles, WithTheirText) {
  const BadCase& c = GetParam();
  try {
    LoadBitmapFile(fixture(c.file));
    FAIL() << "no error for " << c.file;
  } catch (const EReadError& e) {
    EXPECT_EQ(c.failure, Failure::Read);
    EXPECT_STREQ(e.what(), "Stream read error");
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(c.failure, Failure::Invalid);
    EXPECT_STREQ(e.what(), "Bitmap image is not valid");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bitmaps, RefusesBrokenFiles,
    testing::Values(
        // Shorter than the 14-byte file header, or ending before what the
        // headers promise.
        BadCase{"short.bmp", Failure::Read}, BadCase{"header_only.bmp", Failure::Read},
        BadCase{"info_cut.bmp", Failure::Read}, BadCase{"pixels_cut.bmp", Failure::Read},
        // No signature, or a header that cannot be used.
        BadCase{"signature.bmp", Failure::Invalid}, BadCase{"header_size.bmp", Failure::Invalid},
        BadCase{"bits7.bmp", Failure::Invalid}, BadCase{"planes0.bmp", Failure::Invalid},
        BadCase{"width0.bmp", Failure::Invalid}, BadCase{"rle8_on_24.bmp", Failure::Invalid},
        BadCase{"jpeg_compression.bmp", Failure::Invalid},
        // Pixel data that breaks its format or points past the palette.
        BadCase{"rle8_run_past_row.bmp", Failure::Invalid},
        BadCase{"rle4_run_past_row.bmp", Failure::Invalid},
        BadCase{"rle8_absolute_past_row.bmp", Failure::Invalid},
        BadCase{"rle8_absolute_cut.bmp", Failure::Invalid},
        BadCase{"rle8_past_picture.bmp", Failure::Invalid},
        BadCase{"rle8_delta_outside.bmp", Failure::Invalid}, BadCase{"rle8_no_end.bmp", Failure::Invalid},
        BadCase{"rle8_index_beyond_palette.bmp", Failure::Invalid},
        BadCase{"bpp8_index_beyond_palette.bmp", Failure::Invalid},
        // The other kinds the picture dialog offers are no bitmaps.
        BadCase{"icon.ico", Failure::Invalid}, BadCase{"placeable.wmf", Failure::Invalid},
        BadCase{"enhanced.emf", Failure::Invalid}),
    [](const testing::TestParamInfo<BadCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

// Every fixture beside the expectation the generator computed for it: the
// picture it holds or the text it is refused with.
struct FixtureCase {
  std::string file;
  QJsonObject expected;
};

void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.file; }

QJsonObject expectations() {
  QFile file(fixture("expected.json"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object();
}

std::vector<FixtureCase> fixtureCases() {
  std::vector<FixtureCase> cases;
  const QJsonObject all = expectations();
  for (auto it = all.begin(); it != all.end(); ++it)
    cases.push_back({it.key().toStdString(), it.value().toObject()});
  return cases;
}

// What a load gives, in one comparable line: the size and the pixels as hex,
// or the error's text.
template <class Load>
std::string outcome(Load load) {
  try {
    const TPicture picture = load();
    const QByteArray pixels(reinterpret_cast<const char*>(picture.Pixels.data()),
                            static_cast<qsizetype>(picture.Pixels.size()));
    return std::to_string(picture.Width) + " x " + std::to_string(picture.Height) + " " +
           pixels.toHex().toStdString();
  } catch (const EReadError& e) {
    return e.what();
  } catch (const EInvalidGraphic& e) {
    return e.what();
  } catch (const EOutOfMemory& e) {
    return e.what();
  }
}

std::string expectedOutcome(const QJsonObject& expected) {
  if (expected.contains(QStringLiteral("error")))
    return expected[QStringLiteral("error")].toString().toStdString();
  return std::to_string(expected[QStringLiteral("width")].toInt()) + " x " +
         std::to_string(expected[QStringLiteral("height")].toInt()) + " " +
         expected[QStringLiteral("bgr")].toString().toStdString();
}

class EveryFixture : public testing::TestWithParam<FixtureCase> {};

// A file on disk is read straight into the picture, bytes in memory are
// decoded where they lie: both must give the same, expected outcome.
TEST_P(EveryFixture, LoadsAsExpectedFromDiskAndFromMemory) {
  const FixtureCase& c = GetParam();
  const QString path = fixture(c.file.c_str());
  const std::string expected = expectedOutcome(c.expected);
  EXPECT_EQ(outcome([&] { return LoadBitmapFile(path); }), expected) << "from the file";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_EQ(outcome([&] { return DecodeBitmap(bytes); }), expected) << "from memory";
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, EveryFixture, testing::ValuesIn(fixtureCases()),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.file;
                           for (char& ch : name)
                             if (ch == '.') ch = '_';
                           return name;
                         });

TEST(EveryFixture, HasAnExpectation) {
  const QJsonObject all = expectations();
  ASSERT_FALSE(all.isEmpty());
  QDirIterator files(QStringLiteral(TOVRELL_FIXTURES "/bitmaps"), QDir::Files);
  while (files.hasNext()) {
    const QString name = QFileInfo(files.next()).fileName();
    if (name != QLatin1String("expected.json")) {
      EXPECT_TRUE(all.contains(name)) << name.toStdString();
    }
  }
}

std::string openError(const QString& path) {
  try {
    LoadBitmapFile(path);
  } catch (const EFOpenError& e) {
    return e.what();
  }
  return "no error";
}

TEST(BitmapOpenErrors, NameTheFullPathAndTheSystemsReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const std::string missing = openError(QStringLiteral("sub/../missing.bmp"));
  const std::string folder = openError(QStringLiteral("."));
  QDir::setCurrent(saved);

  const std::string full = QDir(dir.path()).absolutePath().toStdString();
  EXPECT_EQ(missing, "Cannot open file \"" + full + "/missing.bmp\". No such file or directory");
  EXPECT_EQ(folder, "Cannot open file \"" + full + "\". Is a directory");
}

TEST(BitmapOpenErrors, APipeWithoutAWriterIsRefusedAtOnce) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("pipe.bmp"));
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  EXPECT_EQ(openError(path),
            "Cannot open file \"" + path.toStdString() + "\". No program is writing to the pipe");
}

TEST(BitmapOpenErrors, UnreadableFileGivesThePermissionReason) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The folder must be reachable by the unprivileged user; only the file is locked.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
  const QString path = dir.filePath(QStringLiteral("locked.bmp"));
  ASSERT_TRUE(QFile::copy(fixture("bpp24.bmp"), path));
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions{}));
  const auto text = test_support::RunAsNobody([&] { return openError(path); });
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "Cannot open file \"" + path.toStdString() + "\". Permission denied");
}

TEST(BitmapLimits, RefusesAPictureTooLargeToHold) {
  QByteArray bytes = FileBytes(fixture("rle8.bmp"));
  // 100000 x 100000 pixels from a few bytes of run-length data.
  const char size[4] = {char(0xA0), char(0x86), 0x01, 0x00};
  bytes.replace(18, 4, size, 4);
  bytes.replace(22, 4, size, 4);
  EXPECT_THROW(DecodeBitmap(bytes), EOutOfMemory);
}

// A bitmap's headers alone: file header, 40-byte info header and, up to 8
// bits, a full palette of greys.
QByteArray bitmapHeaders(qint32 width, qint32 height, quint16 bits, quint32 compression = 0,
                         quint32 imageSize = 0) {
  QByteArray b;
  // Fields wider than four bytes are zero beyond their low four.
  auto put = [&b](quint32 v, int size) {
    for (int i = 0; i < size; ++i) b.append(static_cast<char>(i < 4 ? (v >> (8 * i)) & 0xFF : 0));
  };
  const int colours = bits <= 8 ? 1 << bits : 0;
  b.append("BM");
  put(0, 4);
  put(0, 4);
  put(14 + 40 + 4 * colours, 4);
  put(40, 4);
  put(static_cast<quint32>(width), 4);
  put(static_cast<quint32>(height), 4);
  put(1, 2);
  put(bits, 2);
  put(compression, 4);
  put(imageSize, 4);
  put(0, 16);
  for (int i = 0; i < colours; ++i)
    put(static_cast<quint32>(i * 255 / std::max(colours - 1, 1)) * 0x010101, 4);
  return b;
}

// A file made for a test: `head`, then zeros up to `length` bytes (sparse:
// no disk is spent on them).
struct CraftedFile {
  const char* name;
  QByteArray head;
  qint64 length = -1;
};

QString writeFile(const QTemporaryDir& dir, const CraftedFile& crafted) {
  const QString path = dir.filePath(QString::fromLatin1(crafted.name));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(crafted.head);
  if (crafted.length >= 0) {
    EXPECT_TRUE(file.resize(crafted.length));
  }
  return path;
}

// Bytes this process has read so far, from files and pipes alike.
qint64 bytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  qint64 value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

// The text a load ends with, as the user would read it.
std::string loadText(const QString& path) {
  try {
    const TPicture picture = LoadBitmapFile(path);
    return "loaded " + std::to_string(picture.Width) + " x " + std::to_string(picture.Height);
  } catch (...) {
    return tovrell::ExceptionText(std::current_exception());
  }
}

// The load in a child that has little memory to spare beyond what it holds,
// with a note when it read more than the headers.
std::string loadWithLittleMemory(const QString& path) {
  const auto text = test_support::RunInChild(
      [] {
        std::ifstream statm("/proc/self/statm");
        rlim_t pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
        const rlimit memory{limit, limit};
        return setrlimit(RLIMIT_AS, &memory) == 0;
      },
      [&] {
        const qint64 before = bytesRead();
        std::string text = loadText(path);
        const qint64 read = bytesRead() - before;
        if (read > 64 * 1024) text += " after reading " + std::to_string(read) + " bytes";
        return text;
      });
  return text.value_or("the child failed");
}

constexpr qint64 GiB = qint64{1} << 30;
// The tallest one-pixel-wide picture within the picture-size limit.
constexpr qint32 TallestColumn = static_cast<qint32>(tovrell::MaxPictureBytes / 3);

TEST(BitmapClaims, AreCheckedBeforeAnythingIsReadOrTakenForThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray claims1_2GB = bitmapHeaders(20000, 20000, 24);
  const std::pair<CraftedFile, const char*> cases[] = {
      {{"huge_not_a_bitmap", "XXXXXXXXXXXXXXXX", 3 * GiB}, "Bitmap image is not valid"},
      {{"headers_of_a_huge_picture", claims1_2GB}, "Stream read error"},
      {{"huge_picture_cut_short", claims1_2GB, GiB}, "Stream read error"},
      {{"tallest_column", bitmapHeaders(1, TallestColumn, 24)}, "Stream read error"},
      {{"column_over_the_limit", bitmapHeaders(1, TallestColumn + 1, 24)}, "Out of memory"},
      {{"square_over_the_limit", bitmapHeaders(30000, 30000, 8)}, "Out of memory"},
      {{"wide_over_the_limit", bitmapHeaders(0x7FFFFFFF, 1, 1)}, "Out of memory"},
      {{"run_length_of_4GB", bitmapHeaders(1, 1, 8, 1, 0xFFFFFFF0)}, "Stream read error"},
      // 64 megapixels claimed by 300 bytes of runs that never close the picture.
      {{"run_length_claiming_64_megapixels", bitmapHeaders(8000, 8000, 8, 1, 300) + QByteArray(300, '\x01')},
       "Bitmap image is not valid"},
  };
  for (const auto& [file, text] : cases)
    EXPECT_EQ(loadWithLittleMemory(writeFile(dir, file)), text) << file.name;
  // A device that never ends, and is no bitmap.
  EXPECT_EQ(loadWithLittleMemory(QStringLiteral("/dev/zero")), "Bitmap image is not valid");
}

// Loads what a writer sends through a named pipe, while it sends it.
std::string loadThroughPipe(const QByteArray& sent) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("pipe.bmp"));
  const QByteArray name = QFile::encodeName(path);
  if (mkfifo(name.constData(), 0600) != 0) return "no pipe";
  // The loader may stop reading before the writer is done.
  signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(name.constData(), O_WRONLY);
    for (qint64 done = 0; fd >= 0 && done < sent.size();) {
      const ssize_t n = write(fd, sent.constData() + done, static_cast<std::size_t>(sent.size() - done));
      if (n <= 0) break;
      done += n;
    }
    if (fd >= 0) close(fd);
  });
  std::string text = loadText(path);
  writer.join();
  return text;
}

TEST(BitmapStreams, AreReadAsFarAsTheHeadersGoAndNoFurther) {
  QFile standard(fixture("bpp24.bmp"));
  ASSERT_TRUE(standard.open(QIODevice::ReadOnly));
  const QByteArray bpp24 = standard.readAll();
  const QByteArray claims1_2GB = bitmapHeaders(20000, 20000, 24);
  struct Case {
    const char* name;
    QByteArray sent;
    const char* text;
  };
  for (const Case& c : {
           Case{"a whole bitmap", bpp24, "loaded 3 x 2"},
           Case{"a bitmap and more after it", bpp24 + QByteArray(100000, 'x'), "loaded 3 x 2"},
           Case{"nothing", {}, "loaded 0 x 0"},
           Case{"part of the file header", bpp24.left(10), "Stream read error"},
           Case{"the headers of a huge picture", claims1_2GB, "Stream read error"},
           Case{"a huge picture's first megabyte", claims1_2GB + QByteArray(1 << 20, '\0'),
                "Stream read error"},
           Case{"a picture over the limit", bitmapHeaders(30000, 30000, 24) + QByteArray(1 << 20, '\0'),
                "Out of memory"},
       }) {
    EXPECT_EQ(loadThroughPipe(c.sent), c.text) << c.name;
  }
}

// A top-down 16-bit bit-field picture, `width` pixels a row, holding the
// values from `first` on in turn.
QByteArray sixteenBitPicture(qint32 width, qint32 height, quint32 first, std::array<quint32, 3> masks) {
  const qint64 stride = ((qint64{width} * 16 + 31) / 32) * 4;
  QByteArray b = bitmapHeaders(width, -height, 16, 3, static_cast<quint32>(stride * height));
  QByteArray fields;
  for (const quint32 mask : masks)
    for (int i = 0; i < 4; ++i) fields.append(static_cast<char>((mask >> (8 * i)) & 0xFF));
  b.insert(14 + 40, fields);
  const quint32 offset = 14 + 40 + 12;
  for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  quint32 value = first;
  for (qint32 y = 0; y < height; ++y) {
    for (qint32 x = 0; x < width; ++x, ++value) {
      b.append(static_cast<char>(value & 0xFF));
      b.append(static_cast<char>((value >> 8) & 0xFF));
    }
    b.append(QByteArray(stride - 2 * qint64{width}, '\0'));
  }
  return b;
}

// Large 16-bit pictures take their colours from a table made once; small ones
// work each pixel out. Every 16-bit value must come out the same both ways.
TEST(BitmapSixteenBits, LargePicturesGiveEveryValueTheColourSmallOnesDo) {
  for (const std::array<quint32, 3> masks :
       {std::array<quint32, 3>{0xF800, 0x07E0, 0x001F}, std::array<quint32, 3>{0x7C00, 0x03E0, 0x001F},
        std::array<quint32, 3>{0x0F00, 0x00F0, 0x000F}, std::array<quint32, 3>{0xF800, 0, 0x001F},
        std::array<quint32, 3>{0, 0xFFFF, 0}}) {
    const TPicture large = DecodeBitmap(sixteenBitPicture(256, 256, 0, masks));
    const TPicture small = DecodeBitmap(sixteenBitPicture(255, 257, 0, masks));
    const TPicture last = DecodeBitmap(sixteenBitPicture(1, 1, 0xFFFF, masks));
    ASSERT_EQ(large.Pixels.size(), 3u * 0x10000);
    ASSERT_EQ(small.Pixels.size(), 3u * 0xFFFF);
    ASSERT_EQ(last.Pixels.size(), 3u);
    const bool same =
        std::equal(small.Pixels.data(), small.Pixels.data() + small.Pixels.size(), large.Pixels.data()) &&
        std::equal(last.Pixels.data(), last.Pixels.data() + 3, large.Pixels.data() + 3 * 0xFFFF);
    EXPECT_TRUE(same) << std::hex << masks[0] << " " << masks[1] << " " << masks[2];
  }
}

TEST(BitmapLimits, OneLimitForLoadedPicturesAndDocuments) {
  // 72 megapixels, above what loading once allowed; a one-bit file of 9 MB.
  const QByteArray head = bitmapHeaders(9000, 8000, 1);
  const TPicture picture = DecodeBitmap(head + QByteArray(((9000 + 31) / 32) * 4 * 8000, '\0'));
  EXPECT_EQ(picture.Width, 9000);
  EXPECT_EQ(picture.Height, 8000);
  EXPECT_TRUE(tovrell::PictureSizeAllowed(picture.Width, picture.Height));
}

TEST(BitmapLimits, QtsOwnAllocationLimitDoesNotRefuseAPictureWithinOurs) {
  const int saved = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(1);  // megabytes
  struct Case {
    qint32 width, height;
    quint16 bits;
    quint32 compression;
  };
  // Each needs more than a megabyte in the image Qt's reader would decode it into.
  for (const Case& c : {Case{3000, 3000, 1, 0}, Case{1100, 1000, 4, 0}, Case{1100, 1000, 8, 0},
                        Case{1100, 1000, 8, 1}, Case{600, 600, 24, 0}, Case{600, 600, 32, 0}}) {
    const qint64 stride = ((qint64{c.width} * c.bits + 31) / 32) * 4;
    const qint64 data = c.compression ? 2 * c.height + 2 : stride * c.height;
    QByteArray bytes = bitmapHeaders(c.width, c.height, c.bits, c.compression, static_cast<quint32>(data)) +
                       QByteArray(data, '\0');
    // Run-length data: every row ended, then the end-of-picture mark.
    if (c.compression) bytes.back() = 1;
    try {
      const TPicture picture = DecodeBitmap(bytes);
      EXPECT_EQ(picture.Width, c.width) << c.bits << " bits";
      EXPECT_EQ(picture.Height, c.height) << c.bits << " bits";
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.bits << " bits, compression " << c.compression << ": " << e.what();
    }
  }
  QImageReader::setAllocationLimit(saved);
}

TEST(PicturePreview, JudgesALargeFileByItsHeaders) {
  const QSize PreviewBox(200, 200);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Past what a preview decodes (64 megapixels), under the picture limit.
  const QByteArray picture81MP = bitmapHeaders(9000, 9000, 24);
  for (const CraftedFile& file : {
           CraftedFile{"huge_not_a_picture", "XXXXXXXXXXXXXXXX", 3 * GiB},
           CraftedFile{"too_large_to_preview", picture81MP, picture81MP.size() + qint64{9000} * 9000 * 3},
       }) {
    const QString path = writeFile(dir, file);
    const qint64 before = bytesRead();
    EXPECT_TRUE(PreviewPictureFile(path, PreviewBox).isNull()) << file.name;
    EXPECT_LT(bytesRead() - before, 1 << 20) << file.name;
  }
  // A pipe nobody writes to would block the dialog; a device never ends.
  const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe.bmp")));
  ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
  EXPECT_TRUE(PreviewPictureFile(QFile::decodeName(pipe), PreviewBox).isNull());
  EXPECT_TRUE(PreviewPictureFile(QStringLiteral("/dev/zero"), PreviewBox).isNull());
  EXPECT_EQ(PreviewPictureFile(fixture("bpp8.bmp"), PreviewBox).size(), QSize(3, 2));
  EXPECT_EQ(PreviewPictureFile(fixture("icon.ico"), PreviewBox).size(), QSize(1, 1));
}

}  // namespace
