// The real program under X, killed (SIGKILL) while the user types and while
// it writes a large picture: every copy it leaves reads whole, holds the work
// as it stood at most two seconds before the kill, and comes back at the next
// start, to be saved. The kill moments are random; the seed is printed, and
// TOVRELL_RECOVERY_SEED repeats a run.

#include "DocumentFile.h"
#include "FileHelpers.h"
#include "RecoveryCopy.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace e2e;
using namespace tovrell;
namespace fs = std::filesystem;

// What a copy may lag behind the kill beyond the two seconds: the write
// itself, and the way from xdotool to the window.
constexpr qint64 Margin = 300;
constexpr std::int32_t PictureWidth = 5000;  // with 5000 rows, 75 MB of pixels
constexpr std::int32_t PictureHeight = 5000;

std::uint8_t PixelByte(std::int32_t x, std::int32_t y, int channel) {
  switch (channel) {
    case 0: return static_cast<std::uint8_t>(x * 7 + y);
    case 1: return static_cast<std::uint8_t>(y * 3 + x);
    default: return static_cast<std::uint8_t>(x ^ y);
  }
}

// A 24-bit bitmap of those pixels (its rows need no padding).
void WriteBitmap(const fs::path& path) {
  const std::uint32_t rowBytes = 3 * PictureWidth;
  const std::uint32_t pixelBytes = rowBytes * PictureHeight;
  std::uint8_t head[54] = {'B', 'M'};
  const auto put32 = [&](int at, std::uint32_t value) { std::memcpy(head + at, &value, 4); };
  put32(2, 54 + pixelBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, PictureWidth);
  put32(22, PictureHeight);
  head[26] = 1;
  head[28] = 24;
  put32(34, pixelBytes);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(head), sizeof head);
  std::vector<char> row(rowBytes);
  for (std::int32_t line = 0; line < PictureHeight; ++line) {
    const std::int32_t y = PictureHeight - 1 - line;  // bottom-up
    for (std::int32_t x = 0; x < PictureWidth; ++x)
      for (int channel = 0; channel < 3; ++channel)
        row[3 * x + channel] = static_cast<char>(PixelByte(x, y, channel));
    out.write(row.data(), static_cast<std::streamsize>(row.size()));
  }
  ASSERT_TRUE(out.good());
}

bool IsThePicture(const TPicture& picture) {
  if (picture.Width != PictureWidth || picture.Height != PictureHeight) return false;
  const std::uint8_t* pixel = picture.Pixels.data();
  for (std::int32_t y = 0; y < PictureHeight; ++y)
    for (std::int32_t x = 0; x < PictureWidth; ++x)
      for (int channel = 0; channel < 3; ++channel)
        if (*pixel++ != PixelByte(x, y, channel)) return false;
  return true;
}

TBlocks NewBlocks() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  return doc.Blocks;
}

bool SameBlocks(const TBlocks& a, const TBlocks& b) {
  return std::memcmp(a.all().data(), b.all().data(), sizeof(TTextBlock) * BlockCount) == 0;
}

std::string TextOf(const TBlocks& blocks, int block) { return std::string(blocks[block].Text.view()); }

struct TFoundCopy {
  TRecoveryRecord Record;
  TDocumentContents Contents;
};

// Every copy in the folder of copies, read through the document reader; one
// that does not read whole is a torn copy, and fails the test.
std::vector<TFoundCopy> EveryCopy(const fs::path& root) {
  std::vector<TFoundCopy> found;
  std::error_code error;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    const fs::path record = entry->path() / "record";
    if (!fs::exists(record)) continue;
    const TBytes bytes = ReadBytes(record);
    const std::optional<TRecoveryRecord> decoded =
        DecodeRecoveryRecord(std::string(bytes.begin(), bytes.end()));
    if (!decoded) {
      ADD_FAILURE() << "a record that does not read: " << record;
      continue;
    }
    try {
      TFoundCopy copy{*decoded, {}};
      copy.Contents.Blocks = ReadDocumentFile(entry->path() / decoded->BlocksFile).Blocks;
      if (!decoded->PictureFile.empty())
        copy.Contents.Picture = ReadDocumentFile(entry->path() / decoded->PictureFile).Picture;
      found.push_back(std::move(copy));
    } catch (const std::exception& failure) {
      ADD_FAILURE() << "a torn copy in " << entry->path() << ": " << failure.what();
    }
  }
  return found;
}

// The one copy a running program keeps, when it can be read: the program
// may replace it meanwhile.
std::optional<TFoundCopy> LiveCopy(const fs::path& root) {
  std::error_code error;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    std::ifstream in(entry->path() / "record", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<TRecoveryRecord> record = DecodeRecoveryRecord(bytes);
    if (!record) continue;
    try {
      TFoundCopy copy{*record, {}};
      copy.Contents.Blocks = ReadDocumentFile(entry->path() / record->BlocksFile).Blocks;
      return copy;
    } catch (const std::exception&) {
    }
  }
  return std::nullopt;
}

bool LiveCopyHasPicture(const fs::path& root) {
  const std::optional<TFoundCopy> copy = LiveCopy(root);
  return copy && !copy->Record.PictureFile.empty();
}

// Whether the program has a file open under `root` that is still to be
// named and already holds more than `bytes`: a large picture being written.
bool WritingMoreThan(qint64 pid, const fs::path& root, std::uintmax_t bytes) {
  std::error_code error;
  const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
  for (fs::directory_iterator entry(fds, error), end; !error && entry != end; entry.increment(error)) {
    std::error_code failed;
    const std::string target = fs::read_symlink(entry->path(), failed).string();
    if (failed || target.rfind(root.string(), 0) != 0) continue;
    const bool unnamed =
        target.find(" (deleted)") != std::string::npos || target.find(".tovrell-") != std::string::npos;
    if (unnamed && fs::file_size(entry->path(), failed) > bytes && !failed) return true;
  }
  return false;
}

class RecoveryE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Display().isEmpty()) GTEST_SKIP() << "TOVRELL_TEST_DISPLAY is not set (scripts/test sets it)";
    ASSERT_TRUE(scratch_.isValid() && state_.isValid());
    environment_.insert(QStringLiteral("XDG_STATE_HOME"), state_.path());
    root_ = fs::path(QFile::encodeName(state_.path()).toStdString()) / "tovrell" / "recovery";
    const char* seed = std::getenv("TOVRELL_RECOVERY_SEED");
    const unsigned value =
        seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : std::random_device{}();
    std::cout << "TOVRELL_RECOVERY_SEED=" << value << std::endl;
    random_.seed(value);
  }

  void TearDown() override { StopProgram(program_); }

  void Start() {
    StopProgram(program_);  // one a failed step left running
    window_ = StartProgram(program_, QStringLiteral(TOVRELL_EXE), {}, environment_);
    ASSERT_FALSE(window_.isEmpty());
    // The main window, not a question that may already stand before it.
    ASSERT_TRUE(WaitUntil([&] {
      for (const QString& window : VisibleWindowsOf(program_.processId()))
        if (WindowGeometry(window).width() == 945) {
          window_ = window;
          return true;
        }
      return false;
    }));
    Xdotool({"windowmove", "--sync", window_, "0", "0"});
    caption_ = WindowGeometry(window_).height() - 585;
    ASSERT_GT(caption_, 0);
  }

  // The window back in focus once the question is gone, as a window
  // manager would give it (the test's X server has none).
  void FocusWindow() {
    ASSERT_TRUE(WaitUntil([&] { return VisibleWindowsOf(program_.processId()).size() == 1; }));
    Xdotool({"windowfocus", "--sync", window_});
  }

  void Click(int x, int y) {
    Xdotool({"mousemove", QString::number(x), QString::number(caption_ + y), "click", "1"});
  }
  // Block 1 to 3 in the first group box at (8, 50), 4 to 9 in the second at (8, 186).
  void ClickEditor(int block) { Click(76, block <= 3 ? 50 + 32 * block + 11 : 186 + 32 * (block - 3) + 11); }

  int Uniform(int low, int high) { return std::uniform_int_distribution(low, high)(random_); }

  // Types random letters into `block` for about `ms`, a key at a time at a
  // random pace; `sent[i]` is when letter i had gone to the window.
  void TypeFor(int block, qint64 ms, const QElapsedTimer& clock, QString& typed, std::vector<qint64>& sent) {
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    ClickEditor(block);
    Xdotool({"key", "End"});
    const qint64 until = clock.elapsed() + ms;
    while (clock.elapsed() < until && typed.size() < 200) {
      const QString letter = letters.mid(Uniform(0, static_cast<int>(letters.size()) - 1), 1);
      Xdotool({"type", "--delay", QString::number(Uniform(20, 120)), letter});
      typed += letter;
      sent.push_back(clock.elapsed());
    }
  }

  qint64 Kill(const QElapsedTimer& clock) {
    const qint64 at = clock.elapsed();
    program_.kill();
    EXPECT_TRUE(program_.waitForFinished(10000));
    return at;
  }

  // The copy left holds `typed` up to some letter, as it stood at most two
  // seconds before the kill.
  void ExpectTypedUpToTwoSecondsBefore(const QString& copied, const QString& typed,
                                       const std::vector<qint64>& sent, qint64 killed) {
    ASSERT_TRUE(typed.startsWith(copied))
        << copied.toStdString() << " is not what was typed: " << typed.toStdString();
    const qsizetype n = copied.size();
    std::cout << "killed at " << killed << " ms: " << n << " of " << typed.size() << " letters in the copy"
              << (n < typed.size() ? ", the next one typed at " + std::to_string(sent[std::size_t(n)]) + " ms"
                                   : "")
              << std::endl;
    // The next letter, had it not been typed, would have found the copy as it is.
    if (n < typed.size())
      EXPECT_GE(sent[static_cast<std::size_t>(n)], killed - 2000 - Margin)
          << n << " of " << typed.size() << " letters copied, killed at " << killed << " ms";
  }

  // Recovers the copy at the next start, saves it from the question on
  // closing as `name`, and returns what was saved.
  TDocumentContents RecoverAndSave(const QString& name) {
    Start();
    AnswerQuestion(program_.processId(), window_, QStringLiteral("Return"));  // Recover
    FocusWindow();
    Xdotool({"key", "alt+F4"});
    AnswerQuestion(program_.processId(), window_, QStringLiteral("Return"));  // Save
    const QString path = scratch_.filePath(name);
    e2e::AnswerFileDialog(program_.processId(), QStringLiteral("Save file"), path);
    EXPECT_TRUE(program_.waitForFinished(20000)) << "the window stayed open after saving";
    EXPECT_TRUE(EveryCopy(root_).empty()) << "a copy outlived the save";
    return ReadDocumentFile(fs::path(QFile::encodeName(path + QStringLiteral(".tvl")).toStdString()));
  }

  QProcess program_;
  QString window_;
  int caption_ = 0;
  QTemporaryDir scratch_;
  QTemporaryDir state_;
  QProcessEnvironment environment_ = XEnvironment();
  fs::path root_;
  std::mt19937 random_;
};

TEST_F(RecoveryE2eTest, AWindowKilledWhileTypingComesBackWithTheWorkOfTwoSecondsBefore) {
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    Start();
    const int block = Uniform(1, 9);
    QElapsedTimer clock;
    clock.start();
    QString typed;
    std::vector<qint64> sent;
    TypeFor(block, Uniform(2500, 6000), clock, typed, sent);
    const qint64 killed = Kill(clock);

    const std::vector<TFoundCopy> left = EveryCopy(root_);
    ASSERT_EQ(left.size(), 1u) << "typed for " << killed << " ms";
    const std::string copied = TextOf(left[0].Contents.Blocks, block);
    ExpectTypedUpToTwoSecondsBefore(QString::fromLatin1(copied), typed, sent, killed);
    TBlocks expected = NewBlocks();
    SetText(expected[block], copied);
    EXPECT_TRUE(SameBlocks(left[0].Contents.Blocks, expected)) << "nothing but the typing changed";
    EXPECT_TRUE(left[0].Contents.Picture.empty());
    EXPECT_TRUE(left[0].Record.Document.empty());

    const TDocumentContents saved = RecoverAndSave(QStringLiteral("round%1").arg(round));
    EXPECT_TRUE(SameBlocks(saved.Blocks, expected));
  }
}

TEST_F(RecoveryE2eTest, AWindowKilledWhileItWritesAPictureLeavesTheCopyBeforeAndThenThePicture) {
  const fs::path bitmap =
      fs::path(QFile::encodeName(scratch_.filePath(QStringLiteral("big.bmp"))).toStdString());
  WriteBitmap(bitmap);
  Start();
  ClickEditor(1);
  Xdotool({"type", "--delay", "20", "before"});
  ASSERT_TRUE(WaitUntil([&] {
    const std::optional<TFoundCopy> copy = LiveCopy(root_);
    return copy && TextOf(copy->Contents.Blocks, 1) == "before";
  }));

  // "Рисунок" at (168, 8), 73 x 32; killed while the picture's file is written.
  Click(204, 24);
  e2e::AnswerFileDialog(program_.processId(), QStringLiteral("Open picture"),
                        QString::fromStdString(bitmap.string()));
  // Looked for without a pause: the write may take only a few tens of milliseconds.
  bool caught = false;
  const QDeadlineTimer deadline(60000);
  while (!(caught = WritingMoreThan(program_.processId(), root_, 1 << 20)) && !LiveCopyHasPicture(root_) &&
         !deadline.hasExpired()) {
  }
  program_.kill();
  ASSERT_TRUE(program_.waitForFinished(10000));
  ASSERT_TRUE(caught) << "the picture's file was written before the kill could land in it";
  {
    const std::vector<TFoundCopy> left = EveryCopy(root_);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(TextOf(left[0].Contents.Blocks, 1), "before");
    EXPECT_TRUE(left[0].Contents.Picture.empty()) << "a picture not yet whole was named";
  }

  // Recovered, the picture again, and typing after it; killed at a random moment.
  Start();
  AnswerQuestion(program_.processId(), window_, QStringLiteral("Return"));
  FocusWindow();
  Click(204, 24);
  e2e::AnswerFileDialog(program_.processId(), QStringLiteral("Open picture"),
                        QString::fromStdString(bitmap.string()));
  ASSERT_TRUE(WaitUntil([&] { return LiveCopyHasPicture(root_); }, 60000));
  QElapsedTimer clock;
  clock.start();
  QString typed = QStringLiteral("before");
  std::vector<qint64> sent(typed.size(), 0);
  TypeFor(1, Uniform(500, 3500), clock, typed, sent);
  const qint64 killed = Kill(clock);
  const std::vector<TFoundCopy> left = EveryCopy(root_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsThePicture(left[0].Contents.Picture));
  ExpectTypedUpToTwoSecondsBefore(QString::fromStdString(TextOf(left[0].Contents.Blocks, 1)), typed, sent,
                                  killed);

  const TDocumentContents saved = RecoverAndSave(QStringLiteral("pictured"));
  EXPECT_TRUE(SameBlocks(saved.Blocks, left[0].Contents.Blocks));
  EXPECT_TRUE(IsThePicture(saved.Picture));
}

}  // namespace
