// The page job's own rules: a long job goes on in a temporary file that no
// one can see or leave behind, a job that is not finished delivers nothing,
// and a failure to keep the pages is told in the output's words.

#include "Envelope.h"
#include "Errors.h"
#include "PageJob.h"
#include "PdfTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace tovrell;

namespace {

TDocument Letter() {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  SetText(doc.Blocks[1], "Page job");
  doc.Picture = test_support::NoisePicture(64, 48);
  doc.PictureLoaded = true;
  return doc;
}

const TPageSetup A4{
    QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()), PdfDotsPerInch, {}, {}};

// What a destination was given, read twice.
struct TReadings {
  std::string first, second;
};

// Reads the PDF it is given twice, as the file writer does where it falls
// back to writing a file in place.
class TReadTwice final : public TPageDestination {
 public:
  explicit TReadTwice(TReadings& readings) : readings_(readings) {}
  void take(const TPieces& pdf) override {
    for (std::string* reading : {&readings_.first, &readings_.second})
      pdf([reading](std::span<const std::uint8_t> piece) { reading->append(piece.begin(), piece.end()); });
  }

 private:
  TReadings& readings_;
};

TEST(PageJob, ALongJobGoesOnInATemporaryFileThatLeavesNothingBehind) {
  QTemporaryDir spool, out;
  const TDocument doc = Letter();
  const QImage picture = PictureAsImage(doc.Picture);
  TReadings delivered;
  {
    // Nothing held in memory: every byte goes through the temporary file.
    TPageJob job(std::make_unique<TReadTwice>(delivered), A4, spool.path().toStdString(), 0);
    for (int page = 0; page < 4; ++page)
      job.addEnvelope(doc, EnvelopeTextsOf(doc.Blocks), picture, TPrintQuality::Sharp);
    EXPECT_TRUE(QDir(spool.path()).isEmpty()) << "the file has no name";
    job.finish();
  }
  EXPECT_TRUE(QDir(spool.path()).isEmpty());
  ASSERT_GT(delivered.first.size(), 1000u);
  EXPECT_EQ(delivered.second, delivered.first) << "read again from its start";
  const QString pdf = out.filePath(QStringLiteral("job.pdf"));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(delivered.first.data(), static_cast<qint64>(delivered.first.size()));
  file.close();
  EXPECT_EQ(test_support::PdfPages(pdf), 4);
  test_support::ExpectOnlyThePicture(pdf, picture.convertToFormat(QImage::Format_RGB32),
                                     out.filePath(QStringLiteral("image")));
  EXPECT_EQ(test_support::PdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Tovrell"));
}

TEST(PageJob, AJobThatIsNotFinishedDeliversNothing) {
  QTemporaryDir spool, out;
  const QString pdf = out.filePath(QStringLiteral("never.pdf"));
  {
    TPageJob job(std::make_unique<TFileDestination>(pdf.toStdString(), pdf.toStdString()), A4,
                 spool.path().toStdString(), 0);
    job.addEnvelope(Letter(), EnvelopeTextsOf(Letter().Blocks), {}, TPrintQuality::Sharp);
    job.addEnvelope(Letter(), EnvelopeTextsOf(Letter().Blocks), {}, TPrintQuality::ExactPixels);
  }
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_TRUE(QDir(spool.path()).isEmpty());
}

TEST(PageJob, PagesThatCannotBeKeptAreAFailureOfTheJob) {
  QTemporaryDir out;
  const QString pdf = out.filePath(QStringLiteral("out.pdf"));
  const std::string missing = out.filePath(QStringLiteral("missing")).toStdString();
  TPageJob job(std::make_unique<TFileDestination>(pdf.toStdString(), pdf.toStdString()), A4, missing, 0);
  job.addEnvelope(Letter(), EnvelopeTextsOf(Letter().Blocks), {}, TPrintQuality::Sharp);
  try {
    job.finish();
    ADD_FAILURE() << "a job without room for its pages was delivered";
  } catch (const ECannotWrite& e) {
    EXPECT_EQ(e.what(), "cannot write a temporary file in " + missing + ": Invalid filename");
  }
  EXPECT_FALSE(QFile::exists(pdf));
}

// The print preview's sheet: the whole paper, white where nothing is
// printed, the page's placement taken before the page is begun.
TEST(PageJob, ASheetIsThePaperWithTheLastPageOnIt) {
  const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(20, 30, 40, 50));
  TPageJob sheet(TPageJob::TSheet{}, {letter, 144, {}, {}});
  sheet.addEnvelope(Letter(), EnvelopeTextsOf(Letter().Blocks), {}, TPrintQuality::Sharp);
  sheet.finish();
  ASSERT_EQ(sheet.sheet().size(), QSize(1584, 1224));
  // Fitted to the printable area's 1064 pixels' height at its top left
  // corner (40, 60): 598 x 1064 / 1101 = 578 wide.
  QRect ink;
  for (int y = 0; y < sheet.sheet().height(); ++y)
    for (int x = 0; x < sheet.sheet().width(); ++x)
      if (qGray(sheet.sheet().pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
  EXPECT_TRUE(QRect(40, 60, 578, 1064).contains(ink))
      << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  EXPECT_LE(ink.left(), 41);
  EXPECT_LE(ink.top(), 61);
  EXPECT_GE(ink.right(), 614);
  EXPECT_GE(ink.bottom(), 1120);

  TPageJob tooSmall(TPageJob::TSheet{}, {letter, 72, {TPrintScale::Actual, {}}, {}});
  EXPECT_THROW(tooSmall.addEnvelope(Letter(), EnvelopeTextsOf(Letter().Blocks), {}, TPrintQuality::Sharp),
               EPrinter);
}

}  // namespace
