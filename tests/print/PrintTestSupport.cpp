/*
 * Connects the printing tests to a private CUPS scheduler and turns what it prints into positions
 * that can be checked. The sandbox folder is read once into a static record, and its env file is
 * copied into the process environment, which a global gtest environment forces before the first
 * test runs. A test lists a queue's PDFs, prints, waits for the scheduler to drain and gets back
 * the new files. These are rasterized by pdftoppm, and the bounding boxes of black and red pixels
 * are compared with where the envelope's outline and text belong.
 */
#include "PrintTestSupport.h"
#include "FileSizeLimit.h"
#include "ThrowawayHome.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "DocumentFile.h"

#include <cups/cups.h>

#include <cstdlib>

using namespace tovrell;

namespace {

// An unset variable and an "unavailable" file are reasons to skip, while a missing env file is
// recorded as a failure. Available turns true only on the last path, so the early returns leave it
// false with Reason filled in.
TSandbox LoadSandbox() {
  TSandbox sandbox;
  const QString dir = qEnvironmentVariable("TOVRELL_CUPS_SANDBOX");
  if (dir.isEmpty()) {
    sandbox.Reason = QStringLiteral("no scheduler: TOVRELL_CUPS_SANDBOX is not set");
    return sandbox;
  }
  QFile unavailable(dir + QStringLiteral("/unavailable"));
  if (unavailable.open(QIODevice::ReadOnly)) {
    sandbox.Reason = QString::fromUtf8(unavailable.readAll()).trimmed();
    return sandbox;
  }
  QFile env(dir + QStringLiteral("/env"));
  if (!env.open(QIODevice::ReadOnly)) {
    // The fixture that starts the scheduler failed: a fault, not a skip.
    ADD_FAILURE() << "the scheduler in " << dir.toStdString() << " is not running";
    sandbox.Reason = QStringLiteral("the scheduler is not running");
    return sandbox;
  }
  while (!env.atEnd()) {
    const QString line = QString::fromUtf8(env.readLine()).trimmed();
    // Splits at the first equals sign, so a value may contain others. A result of -1 (no sign) or
    // 0 (no key) drops the line.
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq);
    QString value = line.mid(eq + 1);
    // Takes off one enclosing pair of quotes and leaves inner ones alone. The size check keeps a
    // lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
      value = value.mid(1, value.size() - 2);
    // Keys not stored in the record are exported too, since the CUPS library and child processes
    // such as pdftoppm take their settings from the environment.
    qputenv(key.toUtf8().constData(), value.toUtf8());
    if (key == QLatin1String("TOVRELL_CUPS_QUEUES"))
      sandbox.Queues = value.split(u' ', Qt::SkipEmptyParts);
    else if (key == QLatin1String("TOVRELL_CUPS_DEFAULT"))
      sandbox.DefaultQueue = value;
    else if (key == QLatin1String("TOVRELL_CUPS_OUT"))
      sandbox.OutDir = value;
    else if (key == QLatin1String("TOVRELL_CUPS_LOG"))
      sandbox.Log = value;
    else if (key == QLatin1String("TOVRELL_CUPS_SPOOL"))
      sandbox.Spool = value;
  }
  // Nothing of the caller's may pick a printer for the tests.
  qunsetenv("PRINTER");
  // Cleared after the env file has been applied, so a line in it cannot bring either variable
  // back.
  qunsetenv("LPDEST");
  sandbox.Available = true;
  return sandbox;
}

// The null name asks for jobs of all queues and the 0 for jobs of any user. CUPS allocates the
// list, so it is freed here although only the count is used.
int JobCount(int which) {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, which);
  cupsFreeJobs(count, jobs);
  return count;
}

// Cuts bytes before decoding, so the first character may be a broken one. A shorter log comes back
// whole, an unreadable one as an empty string.
QString LogTail() {
  QFile log(Sandbox().Log);
  if (!log.open(QIODevice::ReadOnly)) return {};
  const QByteArray all = log.readAll();
  return QString::fromUtf8(all.right(3000));
}

}  // namespace

// The static is filled on the first call and kept for the process, so the environment is changed,
// and a scheduler that is not running reported, just once.
const TSandbox& Sandbox() {
  static const TSandbox sandbox = LoadSandbox();
  return sandbox;
}

QStringList PdfsOf(const QString& queue) {
  QDir dir(Sandbox().OutDir + u'/' + queue);
  QStringList paths;
  for (const QString& name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
    paths << dir.filePath(name);
  return paths;
}

// `before` has to be taken before the job is submitted, or its PDF may already be in it. The wait
// covers the whole scheduler, not just this queue, and running out of time records a failure but
// still returns what has appeared.
QStringList WaitForNewPdfs(const QString& queue, const QStringList& before) {
  const QDeadlineTimer deadline(90'000);
  while (JobCount(CUPS_WHICHJOBS_ACTIVE) > 0) {
    if (deadline.hasExpired()) {
      ADD_FAILURE() << "the print job did not finish\n" << LogTail().toStdString();
      break;
    }
    QThread::msleep(100);
  }
  QStringList fresh;
  for (const QString& pdf : PdfsOf(queue))
    if (!before.contains(pdf)) fresh << pdf;
  return fresh;
}

QString LastSpooledDocument() {
  QDir spool(Sandbox().Spool);
  QString newest;
  int newestJob = -1;
  for (const QString& name : spool.entryList({QStringLiteral("d*-001")}, QDir::Files)) {
    // d00012-001 gives 12. Comparing numbers keeps job 100000 after 99999, where comparing names
    // would put it first.
    const int job = name.mid(1, name.indexOf(u'-') - 1).toInt();
    if (job > newestJob) {
      newestJob = job;
      newest = spool.filePath(name);
    }
  }
  return newest;
}

int CompletedJobCount() { return JobCount(CUPS_WHICHJOBS_COMPLETED); }

QImage RasterizePdf(const QString& pdf, int dpi) {
  QTemporaryDir dir;
  // With -singlefile pdftoppm writes just the first page, and adds .png but no page number to this
  // prefix. The folder goes when the function returns, so the image is read before that.
  const QString prefix = dir.filePath(QStringLiteral("page"));
  QProcess pdftoppm;
  pdftoppm.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, prefix});
  if (!pdftoppm.waitForFinished(60'000) || pdftoppm.exitCode() != 0) {
    ADD_FAILURE() << "pdftoppm failed on " << pdf.toStdString() << ": "
                  << pdftoppm.readAllStandardError().toStdString();
    return {};
  }
  // A sheet at printer resolutions is larger than Qt reads by default.
  QImageReader reader(prefix + QStringLiteral(".png"));
  reader.setAllocationLimit(0);
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

QRect BoundingBox(const QImage& image, const std::function<bool(QRgb)>& test) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  int left = rgb.width(), top = rgb.height(), right = -1, bottom = -1;
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) {
      if (!test(line[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  // right is still -1 when no pixel passed, and the null rectangle returned then answers
  // isEmpty().
  if (right < 0) return {};
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The limits leave room for pixels blended by smoothing, yet no pixel is both: black needs red
// below 96, IsRed needs it above 150.
bool IsBlack(QRgb pixel) { return qRed(pixel) < 96 && qGreen(pixel) < 96 && qBlue(pixel) < 96; }

bool IsRed(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

TDocument MakeTestDocument() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  TTextBlock& block = doc.Blocks[1];
  block.Text.assign("TOVRELL");
  block.Align = AlignLeft;
  block.Top = 200;
  block.Font.Name.assign("Liberation Sans");
  // The same size as the 36 points below, in pixels at 96 to the inch: 36 × 96 / 72 = 48.
  block.Font.Height = -48;
  block.Font.Size = 36;
  block.Font.Bold = 1;
  block.Font.Color = 0x000000FF;
  return doc;
}

void ExpectImageOnPage(const QImage& page, int dpi, const QImage& printImage, const QRectF& expectedPt) {
  ASSERT_FALSE(page.isNull());
  // pdftoppm places an upscaled image up to a pixel and a half off; a point
  // still tells a misplaced envelope from a right one by far.
  const double tolerance = std::max(2.5, dpi / 72.0);
  const double xScale = expectedPt.width() / printImage.width();
  const double yScale = expectedPt.height() / printImage.height();
  const double toRaster = dpi / 72.0;
  const struct {
    const char* what;
    bool (*test)(QRgb);
  } parts[] = {{"outline", IsBlack}, {"text", IsRed}};
  for (const auto& part : parts) {
    SCOPED_TRACE(part.what);
    const QRect source = BoundingBox(printImage, part.test);
    ASSERT_FALSE(source.isEmpty()) << "the print image has no " << part.what;
    const QRect printed = BoundingBox(page, part.test);
    ASSERT_FALSE(printed.isEmpty()) << "the page has no " << part.what;
    // Image pixels become points, then raster pixels. On a whole A4 page at 150 dpi, row 200 lands
    // at 200 × 842 / 1101 × 150 / 72, about 318.6.
    const double left = (expectedPt.x() + source.left() * xScale) * toRaster;
    // BoundingBox returns the last pixel inside the box, so 1 is added to get its outer edge.
    // Without it the expected edge would be short by a whole stretched pixel, about 1.6 raster
    // pixels in that A4 example.
    const double right = (expectedPt.x() + (source.right() + 1) * xScale) * toRaster;
    const double top = (expectedPt.y() + source.top() * yScale) * toRaster;
    const double bottom = (expectedPt.y() + (source.bottom() + 1) * yScale) * toRaster;
    EXPECT_NEAR(printed.left(), left, tolerance);
    EXPECT_NEAR(printed.right() + 1, right, tolerance);
    EXPECT_NEAR(printed.top(), top, tolerance);
    EXPECT_NEAR(printed.bottom() + 1, bottom, tolerance);
  }
}

void ExpectSamePage(const QImage& drawn, const QImage& printed) {
  ASSERT_FALSE(drawn.isNull());
  ASSERT_FALSE(printed.isNull());
  // pdftoppm rounds the sheet's size up, the program to the nearest pixel.
  EXPECT_NEAR(drawn.width(), printed.width(), 1);
  EXPECT_NEAR(drawn.height(), printed.height(), 1);
  constexpr int tolerance = 2;
  for (const auto test : {IsBlack, IsRed}) {
    const QRect inDrawn = BoundingBox(drawn, test), inPrinted = BoundingBox(printed, test);
    ASSERT_FALSE(inPrinted.isEmpty());
    EXPECT_NEAR(inDrawn.left(), inPrinted.left(), tolerance);
    EXPECT_NEAR(inDrawn.top(), inPrinted.top(), tolerance);
    EXPECT_NEAR(inDrawn.right(), inPrinted.right(), tolerance);
    EXPECT_NEAR(inDrawn.bottom(), inPrinted.bottom(), tolerance);
  }
}

// A height of 842 points gives a width of about 457.3. The area's own width is not looked at, so a
// narrow page would get a wrong rectangle.
QRectF EnvelopeOnPrintableArea(const QRectF& printablePt) {
  const double height = printablePt.height();
  return QRectF(printablePt.topLeft(), QSizeF(height * 598.0 / 1101.0, height));
}

bool HaveCli() {
#ifdef TOVRELL_CLI
  return true;
#else
  return false;
#endif
}

TCliRun RunCli(const QStringList& args, qint64 fileSizeLimit) {
  TCliRun run;
#ifdef TOVRELL_CLI
  QProcess cli;
  // A negative limit means none and must not reach the cast, which would make it a huge unsigned
  // number.
  if (fileSizeLimit >= 0) test_support::LimitFileSize(cli, static_cast<rlim_t>(fileSizeLimit));
  cli.start(QStringLiteral(TOVRELL_CLI), args);
  if (!cli.waitForFinished(60'000)) {
    ADD_FAILURE() << "tovrell-cli did not finish";
    return run;
  }
  // A crash is reported as -1, the value ExitCode also keeps after a timeout, so neither passes
  // for a normal exit.
  run.ExitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
  run.Output = QString::fromUtf8(cli.readAllStandardOutput());
  run.Errors = QString::fromUtf8(cli.readAllStandardError());
#else
  (void)args;
  (void)fileSizeLimit;
#endif
  return run;
}

QString SaveTestDocument(const QString& folder) {
  const QString path = QDir(folder).filePath(QStringLiteral("letter.tvl"));
  const TDocument doc = MakeTestDocument();
  WriteDocumentFile(std::filesystem::path(QFile::encodeName(path).toStdString()), doc.Blocks, doc.Picture);
  return path;
}

namespace {

// The scheduler's variables go into the environment before the first test,
// so Qt's print support and CUPS only ever read the tests' own.
class TSandboxEnvironment : public testing::Environment {
 public:
  void SetUp() override { Sandbox(); }
};
// The initialiser does the registering, during static initialisation and so ahead of
// RUN_ALL_TESTS. gtest owns the object and deletes it; the pointer is never used.
[[maybe_unused]] testing::Environment* const SandboxEnvironment =
    testing::AddGlobalTestEnvironment(new TSandboxEnvironment);

}  // namespace
