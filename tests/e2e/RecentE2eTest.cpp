// The real program started twice in one home: the documents opened in the
// first run are the window menu's recent documents in the next, newest
// first, and the desktop's list of recently used files names both with
// this program's use of them.

#include "FileHelpers.h"
#include "ProgramWindow.h"

#include <QFile>
#include <QImage>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace e2e;

constexpr QPoint Corner{117, 110};  // the picture's top left on the preview

// What the desktop's list says of this program's use of each document, by address.
struct Use {
  QString mimeType;
  QString exec;
  int count = 0;
};

std::map<QString, Use> OurUses(const QByteArray& xbel) {
  std::map<QString, Use> uses;
  QXmlStreamReader in(xbel);
  QString href;
  while (!in.atEnd()) {
    in.readNext();
    if (!in.isStartElement()) continue;
    const QXmlStreamAttributes attributes = in.attributes();
    if (in.name() == QLatin1String("bookmark")) href = attributes.value(QLatin1String("href")).toString();
    if (in.name() == QLatin1String("mime-type"))
      uses[href].mimeType = attributes.value(QLatin1String("type")).toString();
    if (in.name() == QLatin1String("application") &&
        attributes.value(QLatin1String("name")) == QLatin1String("Tovrell")) {
      uses[href].exec = attributes.value(QLatin1String("exec")).toString();
      uses[href].count = attributes.value(QLatin1String("count")).toInt();
    }
  }
  EXPECT_FALSE(in.hasError()) << in.errorString().toStdString();
  return uses;
}

class RecentE2eTest : public ProgramWindowTest {
 protected:
  QRgb CornerWhen(QRgb wanted) {
    return PreviewWhen([&](const QImage& preview) { return preview.pixel(Corner) == wanted; }).pixel(Corner);
  }

  void OpenThroughDialog(const QString& path) {
    Focus();
    Xdotool({"key", "ctrl+o"});
    AnswerFileDialog(program_.processId(), QStringLiteral("Open file"), path);
  }

  // Opens the recent document the window menu lists at `place` (1 the first).
  void OpenRecent(int place) {
    ASSERT_NO_FATAL_FAILURE(ChooseFromWindowMenu(MenuCommand::RecentDocuments));
    Xdotool({"key", QString::number(place)});
  }
};

TEST_F(RecentE2eTest, TheDocumentsOfOneRunAreTheRecentDocumentsOfTheNextNewestFirst) {
  // Two documents the preview tells apart by their picture's corner.
  const QString first = Scratch(QStringLiteral("first.tvl"));
  const QString second = Scratch(QStringLiteral("second.tvl"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(TOVRELL_FIXTURES "/documents/letter.tvl"), first));
  QImage blue(1, 1, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  const QString picture = Scratch(QStringLiteral("blue.png"));
  ASSERT_TRUE(blue.save(picture));
  RunChecked(QStringLiteral(TOVRELL_CLI), {"set", first, "-o", second, "--picture", picture});
  constexpr QRgb FirstCorner = qRgb(255, 200, 200);
  constexpr QRgb SecondCorner = qRgb(0, 0, 255);

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(first));
  ASSERT_EQ(CornerWhen(FirstCorner), FirstCorner) << "the first document did not open";
  ASSERT_NO_FATAL_FAILURE(OpenThroughDialog(second));
  ASSERT_EQ(CornerWhen(SecondCorner), SecondCorner) << "the second document did not open";
  ASSERT_NO_FATAL_FAILURE(Quit());

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(CornerWhen(qRgb(255, 255, 255)), qRgb(255, 255, 255)) << "the window did not start empty";
  ASSERT_NO_FATAL_FAILURE(OpenRecent(1));
  EXPECT_EQ(CornerWhen(SecondCorner), SecondCorner) << "the newest is not first";
  ASSERT_NO_FATAL_FAILURE(OpenRecent(2));
  EXPECT_EQ(CornerWhen(FirstCorner), FirstCorner) << "the one before is not second";
  ASSERT_NO_FATAL_FAILURE(Quit());

  // Each opened once in either run.
  const std::map<QString, Use> uses = OurUses(FileBytes(DataHome() + QStringLiteral("/recently-used.xbel")));
  for (const QString& document : {first, second}) {
    SCOPED_TRACE(document.toStdString());
    const auto use = uses.find(QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded));
    ASSERT_NE(use, uses.end());
    EXPECT_EQ(use->second.mimeType, QStringLiteral("application/x-tovrell-document"));
    EXPECT_EQ(use->second.exec, QStringLiteral("'tovrell %u'"));
    EXPECT_EQ(use->second.count, 2);
  }
}

}  // namespace
