// SVG pictures as the desktop draws them: a blur, a mask, a clip path, CSS
// styles, a gradient and text, each checked on the pixels `set --picture`
// stores in the document; and a drawing that takes long ends at Ctrl+C.

#include "CliRun.h"
#include "DocumentFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

#include <signal.h>

using namespace tovrell;

namespace {

struct TColour {
  int r, g, b;
};

// The stored pixel at a point given as fractions of the picture's sides.
TColour PixelAt(const TPicture& picture, double x, double y) {
  const auto column = static_cast<std::size_t>(x * (picture.Width - 1));
  const auto row = static_cast<std::size_t>(y * (picture.Height - 1));
  const std::uint8_t* bgr = picture.Pixels.data() + (row * picture.Width + column) * 3;
  return {bgr[2], bgr[1], bgr[0]};
}

int Grey(TColour c) { return (c.r * 11 + c.g * 16 + c.b * 5) / 32; }

bool Near(TColour c, TColour want, int tolerance = 24) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

// How many dark pixels the area [x0, x1) x [y0, y1) (fractions) holds.
int DarkPixels(const TPicture& picture, double x0, double y0, double x1, double y1) {
  int dark = 0;
  for (int y = static_cast<int>(y0 * picture.Height); y < static_cast<int>(y1 * picture.Height); ++y)
    for (int x = static_cast<int>(x0 * picture.Width); x < static_cast<int>(x1 * picture.Width); ++x)
      dark += Grey(PixelAt(picture, static_cast<double>(x) / picture.Width,
                           static_cast<double>(y) / picture.Height)) < 96;
  return dark;
}

constexpr TColour White{255, 255, 255};

TEST(SvgPictures, DrawFiltersMasksClipPathsStylesGradientsAndTextAsTheDesktopDoes) {
  QTemporaryDir dir;
  const QString doc = dir.filePath(QStringLiteral("letter.tvl"));
  const struct {
    const char* file;
    std::function<void(const TPicture&)> check;
  } cases[] = {
      {"svg_blur.svg",
       [](const TPicture& p) {
         EXPECT_LT(Grey(PixelAt(p, 0.5, 0.5)), 40) << "the square's middle";
         const int edge = Grey(PixelAt(p, 0.5, 0.27));
         EXPECT_GT(edge, 40) << "just outside the square, blurred";
         EXPECT_LT(edge, 230) << "just outside the square, blurred";
         EXPECT_TRUE(Near(PixelAt(p, 0.03, 0.03), White));
       }},
      {"svg_mask.svg",
       [](const TPicture& p) {
         EXPECT_TRUE(Near(PixelAt(p, 0.25, 0.5), White)) << "masked out";
         EXPECT_TRUE(Near(PixelAt(p, 0.75, 0.5), {255, 0, 0})) << "shown through the mask";
       }},
      {"svg_clip.svg",
       [](const TPicture& p) {
         EXPECT_TRUE(Near(PixelAt(p, 0.03, 0.03), White)) << "outside the circle";
         EXPECT_TRUE(Near(PixelAt(p, 0.5, 0.5), {0, 0, 255})) << "inside it";
       }},
      {"svg_css.svg",
       [](const TPicture& p) {
         EXPECT_TRUE(Near(PixelAt(p, 0.5, 0.25), {0, 255, 0})) << "styled by its class";
         EXPECT_TRUE(Near(PixelAt(p, 0.5, 0.75), {0x80, 0x40, 0})) << "styled by its id";
       }},
      {"svg_gradient.svg",
       [](const TPicture& p) {
         EXPECT_TRUE(Near(PixelAt(p, 0.01, 0.5), {255, 0, 0}, 16));
         EXPECT_TRUE(Near(PixelAt(p, 0.99, 0.5), {0, 0, 255}, 16));
         EXPECT_TRUE(Near(PixelAt(p, 0.5, 0.5), {128, 0, 128}, 16)) << "halfway";
       }},
      {"svg_text.svg",
       [](const TPicture& p) {
         EXPECT_GT(DarkPixels(p, 0.1, 0.2, 0.6, 0.7), 1000) << "the letter";
         EXPECT_EQ(DarkPixels(p, 0.75, 0.0, 1.0, 1.0), 0) << "nothing right of it";
         EXPECT_EQ(DarkPixels(p, 0.0, 0.8, 1.0, 1.0), 0) << "nothing below it";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(RunCli({"new", doc}).exitCode, 0);
    const CliRun run =
        RunCli({"set", doc, "--picture", QStringLiteral(TOVRELL_FIXTURES "/pictures/") + c.file});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const TDocumentContents stored = ReadDocumentFile(QFile::encodeName(doc).toStdString());
    // A square drawing fills the face's height at four times its density.
    ASSERT_EQ(stored.Picture.Width, 1932);
    ASSERT_EQ(stored.Picture.Height, 1932);
    c.check(stored.Picture);
  }
}

// The CPU time the process `pid` has used so far, in clock ticks.
long CpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  // After the command's name in parentheses: utime and stime are fields 14 and 15.
  const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
  return fields.size() > 13 ? fields[11].toLong() + fields[12].toLong() : -1;
}

TEST(SvgPictures, CtrlCEndsASlowDrawingAtOnceAndLeavesTheDocumentAsItWas) {
  QTemporaryDir dir;
  const QString doc = dir.filePath(QStringLiteral("letter.tvl"));
  ASSERT_EQ(RunCli({"new", doc}).exitCode, 0);
  QFile original(doc);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray before = original.readAll();
  original.close();
  QFile svg(dir.filePath(QStringLiteral("slow.svg")));
  ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
  svg.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)");
  for (int i = 0; i < 60000; ++i)
    svg.write(QStringLiteral(R"(<line x1="%1" y1="%2" x2="%3" y2="%4" stroke="#3070a0" stroke-width="0.7"/>)")
                  .arg(i * 7 % 1000)
                  .arg(i * 13 % 1000)
                  .arg(i * 29 % 1000)
                  .arg(i * 31 % 1000)
                  .toUtf8());
  svg.write("</svg>");
  svg.close();

  QProcess set;
  set.start(QStringLiteral(TOVRELL_CLI), {"set", doc, "--picture", svg.fileName()});
  ASSERT_TRUE(set.waitForStarted());
  // Well into the drawing: a quarter of a second of work done.
  const QDeadlineTimer deadline(60000);
  while (CpuTicks(set.processId()) < 25 && !deadline.hasExpired()) QThread::msleep(5);
  ASSERT_GE(CpuTicks(set.processId()), 25);
  ::kill(static_cast<pid_t>(set.processId()), SIGINT);
  ASSERT_TRUE(set.waitForFinished(60000));
  EXPECT_EQ(set.exitStatus(), QProcess::CrashExit) << "ended by the signal, not by finishing";
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  EXPECT_EQ(original.readAll(), before);
  QDir folder(dir.path());
  EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

}  // namespace
