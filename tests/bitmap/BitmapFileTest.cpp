#include "BitmapFile.h"
#include "FileHelpers.h"
#include "RunAsNobody.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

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
const std::vector<std::uint8_t> Standard =
    bgr({0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000});

constexpr std::uint32_t Light = 0xF0E0D0;
constexpr std::uint32_t Dark = 0x204060;
const std::vector<std::uint8_t> TwoColour =
    bgr({Light, Dark, Light, Dark, Dark, Light, Light, Light, Dark, Dark,
         Dark, Light, Dark, Light, Light, Dark, Dark, Dark, Light, Light});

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
        GoodCase{"bpp1.bmp", 10, 2, TwoColour},
        GoodCase{"bpp1_topdown.bmp", 10, 2, TwoColour},
        GoodCase{"bpp4.bmp", 3, 2, Standard},
        GoodCase{"bpp4_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp8.bmp", 3, 2, Standard},
        GoodCase{"bpp8_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp8_v2header.bmp", 3, 2, Standard},
        GoodCase{"bpp8_os2v2header.bmp", 3, 2, Standard},
        GoodCase{"rle8.bmp", 3, 2, Standard},
        GoodCase{"rle4.bmp", 3, 2, Standard},
        GoodCase{"rle8_delta.bmp", 4, 2,
                 bgr({0x123456, 0x123456, 0x123456, 0xFF0000, 0xFF0000, 0x123456, 0x123456, 0x123456})},
        GoodCase{"bpp16_555.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844221})},
        GoodCase{"bpp16_555_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844221})},
        GoodCase{"bpp16_565_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844121})},
        GoodCase{"bpp16_565_v3header.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x844121})},
        GoodCase{"bpp24.bmp", 3, 2, Standard},
        GoodCase{"bpp24_topdown.bmp", 3, 2, Standard},
        GoodCase{"bpp24_v4header.bmp", 3, 2, Standard},
        GoodCase{"bpp32.bmp", 3, 2, Standard},
        GoodCase{"bpp32_alpha.bmp", 3, 2, Standard},
        GoodCase{"bpp32_10bit_bitfields.bmp", 3, 2,
                 bgr({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x804010})},
        GoodCase{"os2_core.bmp", 3, 2, Standard},
        GoodCase{"empty.bmp", 0, 0, {}}),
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
        BadCase{"short.bmp", Failure::Read},
        BadCase{"header_only.bmp", Failure::Read},
        BadCase{"info_cut.bmp", Failure::Read},
        BadCase{"pixels_cut.bmp", Failure::Read},
        // No signature, or a header that cannot be used.
        BadCase{"signature.bmp", Failure::Invalid},
        BadCase{"header_size.bmp", Failure::Invalid},
        BadCase{"bits7.bmp", Failure::Invalid},
        BadCase{"planes0.bmp", Failure::Invalid},
        BadCase{"width0.bmp", Failure::Invalid},
        BadCase{"rle8_on_24.bmp", Failure::Invalid},
        BadCase{"jpeg_compression.bmp", Failure::Invalid},
        BadCase{"palette_too_big.bmp", Failure::Invalid},
        // The other kinds the picture dialog offers are no bitmaps.
        BadCase{"icon.ico", Failure::Invalid},
        BadCase{"placeable.wmf", Failure::Invalid},
        BadCase{"enhanced.emf", Failure::Invalid}),
    [](const testing::TestParamInfo<BadCase>& info) {
      std::string name = info.param.file;
      for (char& ch : name)
        if (ch == '.') ch = '_';
      return name;
    });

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

}  // namespace
