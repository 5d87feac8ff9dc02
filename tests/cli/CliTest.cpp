// tovrell-cli run as a separate program, its output checked against the
// engine it shares with the window.

#include "CliRun.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace tovrell;

namespace {

class Cli : public testing::Test {
 protected:
  QTemporaryDir dir;
  // Joins the name to the folder without checking or creating anything, so it also serves for
  // files that must not exist, such as missing.tvl or no/such/folder/new.tvl.
  QString path(const QString& name) const { return dir.filePath(name); }

  // A document with something in every part: texts in several fonts and
  // alignments, a three-line memo with an empty middle line, and a picture.
  QString writeFilledDocument() {
    // Blocks are numbered from 1 here, while the array that dump prints starts at 0: Blocks[1],
    // Blocks[4] and Blocks[10] come back as blocks[0], blocks[3] and blocks[9]. The dump test
    // repeats the values set below, so change them together.
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], "\xCA\xEE\xEC\xF3");  // "Кому" in Windows-1251
    doc.Blocks[1].Font.Name.assign("Liberation Serif");
    doc.Blocks[1].Font.Size = 14;
    doc.Blocks[1].Font.Bold = 1;
    SetText(doc.Blocks[4], "Right aligned");
    SetAlign(doc.Blocks[4], AlignRight);
    doc.Blocks[4].Top = 101;
    doc.Blocks[4].Font.Color = 0x000000FF;
    SetText(doc.Blocks[6], "Left");
    SetAlign(doc.Blocks[6], AlignLeft);
    SetText(doc.Blocks[10], "first line\r\n\r\nthird line");
    doc.Blocks[10].Font.Name.assign("");
    doc.Picture.Width = 3;
    doc.Picture.Height = 2;
    // Three bytes a pixel in blue, green, red order, top row first, with no padding between rows:
    // 3 * 2 * 3 = 18 bytes. The first pixel, 255 0 0, is thus pure blue, which the render test
    // looks for at the picture's corner.
    doc.Picture.Pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 200, 200, 10, 20, 30, 90, 90, 90};
    const QString file = path("filled.tvl");
    WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
    return file;
  }
};

// The expected image for the render and thumbnail tests. It reads the saved file back instead of
// drawing the document still in memory, so the tool and the test start from the same bytes, and a
// difference between the images comes from the drawing or the output.
QImage RenderInProcess(const QString& file, QSize size) {
  TDocument doc;
  ReadDocument(QFile::encodeName(file).toStdString(), doc);
  doc.PictureLoaded = true;
  return RenderEnvelope(doc, size, EnvelopeTextsOf(doc.Blocks));
}

TEST_F(Cli, HelpListsTheCommands) {
  const CliRun run = RunCli({"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* word :
       {"new", "render", "thumbnail", "dump", "set", "--picture", "--surface", "--version"})
    EXPECT_TRUE(run.out.contains(word)) << word;
}

// Each command's own usage, on standard output, and nothing else: not even
// Qt's notes about a session without a runtime folder, as under root.
TEST_F(Cli, EveryCommandShowsItsUsageAndNothingElse) {
  // The usage must begin with the command's own name, so a command that fell back to the general
  // help would fail here.
  for (const char* command : {"new", "render", "thumbnail", "dump", "set", "apply", "merge", "print"}) {
    for (const char* help : {"--help", "-h"}) {
      SCOPED_TRACE(std::string(command) + " " + help);
      // QProcess is used directly because RunCli has no way to change the environment of the tool.
      QProcess cli;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // Without this variable Qt warns on standard error when it looks for the runtime folder.
      // Removing it provokes that warning wherever the tests run, so the check for empty standard
      // error means something.
      env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
      cli.setProcessEnvironment(env);
      // The help option comes after a file name, and x.tvl is not created by the test: help has to
      // win over carrying out the command or complaining about its arguments.
      cli.start(QStringLiteral(TOVRELL_CLI),
                {QString::fromLatin1(command), QStringLiteral("x.tvl"), QString::fromLatin1(help)});
      ASSERT_TRUE(cli.waitForFinished(60000));
      EXPECT_EQ(cli.exitCode(), 0);
      EXPECT_TRUE(cli.readAllStandardOutput().startsWith("Usage: tovrell-cli " + QByteArray(command) + " "));
      EXPECT_EQ(cli.readAllStandardError(), QByteArray());
    }
  }
  // A command's own errors are all its standard error holds.
  QProcess cli;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  cli.setProcessEnvironment(env);
  // The folder does not exist, so creating the file fails. The whole of standard error is compared
  // below, not searched, so one extra line from Qt would fail the test.
  cli.start(QStringLiteral(TOVRELL_CLI), {QStringLiteral("new"), path("no/such/folder/new.tvl")});
  ASSERT_TRUE(cli.waitForFinished(60000));
  EXPECT_EQ(cli.exitCode(), 1);
  EXPECT_EQ(cli.readAllStandardError(), "tovrell-cli: cannot write " +
                                            QFile::encodeName(path("no/such/folder/new.tvl")) +
                                            ": Invalid filename\n");
}

TEST_F(Cli, VersionIsTheProjectsVersion) {
  const CliRun run = RunCli({"--version"});
  EXPECT_EQ(run.exitCode, 0);
  // TOVRELL_VERSION is a string literal, joined to its neighbours at compile time. The comparison
  // is exact, so the line can hold nothing more than name, version and newline.
  EXPECT_EQ(run.out, "tovrell-cli " TOVRELL_VERSION "\n");
}

TEST_F(Cli, ThumbnailIsTheEnvelopeScaledToFit) {
  const QString file = writeFilledDocument();
  // The envelope is drawn once at preview size and scaled afresh for each thumbnail size, never
  // from an already scaled image, which would add its own blur.
  const QImage envelope = RenderInProcess(file, PreviewSurfaceSize);
  for (const int size : {16, 128, 256, 1100}) {
    SCOPED_TRACE(size);
    const QString out = path(QStringLiteral("thumbnail-%1.png").arg(size));
    const CliRun run = RunCli({"thumbnail", file, out, QString::number(size)});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage thumbnail(out);
    // SIZE is the length of the longer side; the other side follows from the envelope's
    // proportions, so the thumbnail is not padded to a square.
    EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), size);
    // QImage equality compares the pixel format too, and a PNG may load in another format than the
    // one drawn, hence the conversion. Both sides must use the same smooth scaling, since the
    // match is pixel for pixel.
    EXPECT_EQ(thumbnail.convertToFormat(QImage::Format_RGB32),
              envelope.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  }
}

// A picture larger than its area on the face is cut down while it is read;
// what shows of it at thumbnail size is the same.
TEST_F(Cli, ThumbnailOfALargePictureLooksLikeTheFullDrawing) {
  TDocument doc;
  InitialiseDocument(doc, DefaultFontRecord());
  // Blue grows from 0 to 255 from left to right and green from top to bottom, while red alternates
  // in squares of 300 pixels: 0 at (0, 0), 255 at (300, 0), 0 again at (300, 300). A picture
  // shifted, flipped or with its colours swapped would differ widely. It takes 1931 * 2057 * 3 =
  // 11916201 bytes.
  doc.Picture.Width = 1931;
  doc.Picture.Height = 2057;
  for (int y = 0; y < doc.Picture.Height; ++y)
    for (int x = 0; x < doc.Picture.Width; ++x)
      doc.Picture.Pixels.insert(
          doc.Picture.Pixels.end(),
          {static_cast<std::uint8_t>(x * 255 / 1930), static_cast<std::uint8_t>(y * 255 / 2056),
           static_cast<std::uint8_t>((x / 300 + y / 300) % 2 * 255)});
  const QString file = path("large.tvl");
  WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
  const CliRun run = RunCli({"thumbnail", file, path("large.png"), "256"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QImage thumbnail = QImage(path("large.png")).convertToFormat(QImage::Format_RGB32);
  const QImage expected = RenderInProcess(file, PreviewSurfaceSize)
                              .scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
  // Must stop the test on a mismatch: the loops below read both images at the same coordinates,
  // which have to be inside both.
  ASSERT_EQ(thumbnail.size(), expected.size());
  double difference = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb a = thumbnail.pixel(x, y);
      const QRgb b = expected.pixel(x, y);
      difference +=
          std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  // The sum is divided by three channels times the number of pixels, giving the mean difference
  // per channel on a scale of 0 to 255. If each pixel were off by 6, 3 and 0, the mean would be 3
  // and pass. Exact equality cannot be asked for, because reducing the picture while reading
  // rounds differently from scaling the finished drawing.
  EXPECT_LT(difference / (3.0 * expected.width() * expected.height()), 4.0);
}

TEST_F(Cli, NewDocumentDumpsAsTheDefaults) {
  ASSERT_EQ(RunCli({"new", path("new.tvl")}).exitCode, 0);
  // The size of a document without pixels. The picture test expects the same size again once the
  // picture is taken away.
  EXPECT_EQ(QFile(path("new.tvl")).size(), 5408);

  const CliRun run = RunCli({"dump", path("new.tvl")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(run.out).object();
  const QJsonArray blocks = root["blocks"].toArray();
  ASSERT_EQ(blocks.size(), 10);
  for (int k = 1; k <= 10; ++k) {
    const QJsonObject block = blocks[k - 1].toObject();
    EXPECT_EQ(block["number"].toInt(), k);
    EXPECT_EQ(block["align"].toInt(), 2);
    // The blocks start 20 apart: 140 for the first, 320 for the tenth.
    EXPECT_EQ(block["top"].toInt(), 120 + 20 * k);
    EXPECT_EQ(block["text"].toString(), "");
    const QJsonObject font = block["font"].toObject();
    EXPECT_EQ(font["name"].toString(), "MS Sans Serif");
    EXPECT_EQ(font["charset"].toInt(), 1);
    // The colour is dumped as a signed 32-bit number, so 0xFF000008 appears as -16777208. The cast
    // gives the expected value the same sign.
    EXPECT_EQ(font["color"].toInteger(), static_cast<std::int32_t>(0xFF000008u));
    EXPECT_EQ(font["height"].toInt(), -11);
    EXPECT_EQ(font["size"].toInt(), 8);
    // The default of -1 matters: a missing key would otherwise read as 0 and pass for a style that
    // is off. The picture's width and height below are read the same way.
    for (const char* style : {"bold", "italic", "underline", "strikeOut"})
      EXPECT_EQ(font[style].toInt(-1), 0);
  }
  EXPECT_EQ(root["picture"].toObject()["width"].toInt(-1), 0);
  EXPECT_EQ(root["picture"].toObject()["height"].toInt(-1), 0);
}

TEST_F(Cli, DumpShowsTextsFontsAndPictureSize) {
  const CliRun run = RunCli({"dump", writeFilledDocument()});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject root = QJsonDocument::fromJson(run.out).object();
  const QJsonArray blocks = root["blocks"].toArray();
  const QJsonObject first = blocks[0].toObject();
  // The file holds the four Windows-1251 bytes CA EE EC F3; dump has to decode them, as JSON text
  // is Unicode.
  EXPECT_EQ(first["text"].toString(), QString::fromUtf8("Кому"));
  EXPECT_EQ(first["font"].toObject()["name"].toString(), "Liberation Serif");
  EXPECT_EQ(first["font"].toObject()["size"].toInt(), 14);
  EXPECT_EQ(first["font"].toObject()["bold"].toInt(), 1);
  const QJsonObject fourth = blocks[3].toObject();
  // AlignRight is dumped as its number, 3, where a new document has 2.
  EXPECT_EQ(fourth["align"].toInt(), 3);
  EXPECT_EQ(fourth["top"].toInt(), 101);
  EXPECT_EQ(fourth["font"].toObject()["color"].toInt(), 255);
  // Line ends stay as carriage return and line feed, and the empty middle line is kept.
  EXPECT_EQ(blocks[9].toObject()["text"].toString(), "first line\r\n\r\nthird line");
  EXPECT_EQ(root["picture"].toObject()["width"].toInt(), 3);
  EXPECT_EQ(root["picture"].toObject()["height"].toInt(), 2);
}

TEST_F(Cli, SetGivesTheDocumentAPictureOfAnyFormatOrNone) {
  const QString doc = path("letter.tvl");
  ASSERT_EQ(RunCli({"new", doc}).exitCode, 0);
  // Reads the file again on each call, so the checks see what the tool left on disk after the
  // latest run.
  const auto picture = [&] {
    TDocument read;
    ReadDocument(QFile::encodeName(doc).toStdString(), read);
    return read.Picture;
  };
  // The raw content, for checking that a failed command changed no byte, which comparing the
  // decoded picture alone would not show.
  const auto bytes = [&] {
    QFile file(doc);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };

  CliRun run =
      RunCli({"set", doc, "--picture", QStringLiteral(TOVRELL_FIXTURES "/pictures/png_palette.png")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(picture().Width, 3);
  EXPECT_EQ(picture().Height, 2);
  // Red, green, blue over slate, white, black, as blue green red bytes.
  EXPECT_EQ(picture().Pixels, (std::vector<std::uint8_t>{0, 0, 255, 0, 255, 0, 255, 0, 0, 0x56, 0x34, 0x12,
                                                         255, 255, 255, 0, 0, 0}));

  // A broken picture fails and leaves the document as it was.
  const QByteArray before = bytes();
  // One file fails as cut short and the other as invalid. The document already has a picture at
  // this point, so a tool that cleared it before decoding the new one would be caught.
  for (const auto& [file, error] : {std::pair{"cut_jpeg.jpg", "Stream read error"},
                                    std::pair{"bad_webp.webp", "Bitmap image is not valid"}}) {
    run = RunCli({"set", doc, "--picture", QStringLiteral(TOVRELL_FIXTURES "/pictures/") + file});
    EXPECT_EQ(run.exitCode, 1) << file;
    EXPECT_TRUE(run.err.contains(error)) << run.err.toStdString();
    EXPECT_EQ(bytes(), before) << file;
  }
  // Without --picture there is nothing to set. That is a mistake in the command line and exits
  // with 2, whereas a picture that cannot be read exits with 1.
  run = RunCli({"set", doc});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("--picture")) << run.err.toStdString();

  run = RunCli({"set", doc, "--picture", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Taking the picture away shrinks the file to the size of a new document, and the first 5400
  // bytes, which come before the picture's data, must not change.
  EXPECT_EQ(bytes().size(), 5408);
  EXPECT_EQ(bytes().left(5400), before.left(5400));
}

// Loading the printing libraries would cost every command more than its own
// work; only printing may load them, and printing still works.
TEST_F(Cli, OnlyPrintingLoadsThePrintingLibraries) {
  const QString doc = writeFilledDocument();
  // Both output kinds of render are listed, since writing a PDF could bring in other libraries
  // than writing a PNG.
  const QList<QStringList> commands{{"new", path("new.tvl")},
                                    {"dump", doc},
                                    {"render", doc, path("out.png")},
                                    {"render", doc, path("out.pdf")},
                                    {"thumbnail", doc, path("thumb.png"), "64"}};
  for (const QStringList& command : commands) {
    SCOPED_TRACE(command.join(' ').toStdString());
    // Read by the loader at a program's start only: the test process is not affected.
    qputenv("LD_DEBUG", "libs");
    // The tool inherits the variable from this process, and the loader's report arrives on its
    // standard error. The variable is removed before the first assertion, because a failed ASSERT
    // leaves the test at once and would leave it set for later tests.
    const CliRun run = RunCli(command);
    qunsetenv("LD_DEBUG");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The loader names every library it looks for, then "calling init".
    ASSERT_TRUE(run.err.contains("calling init")) << "the loader reported nothing";
    // These two checks pass on an empty report as well, so they count only after the assertion
    // above has found the loader's output.
    EXPECT_FALSE(run.err.contains("libQt6PrintSupport"));
    EXPECT_FALSE(run.err.contains("libcups"));
  }
  // A printer that does not exist takes the tool as far as choosing the printer without printing a
  // page.
  const CliRun print = RunCli({"print", doc, "--printer", "no such printer"});
  EXPECT_EQ(print.exitCode, 1);
  EXPECT_TRUE(print.err.contains("tovrell-cli: Printer selected is not valid\n")) << print.err.toStdString();
}

TEST_F(Cli, RenderDrawsWhatTheEngineDraws) {
  const QString file = writeFilledDocument();
  struct Case {
    QStringList options;
    QSize size;
  };
  // No option must equal preview, and the value may follow as a separate argument or after an
  // equals sign.
  for (const Case& c :
       {Case{{}, PreviewSurfaceSize}, Case{{"--surface", "preview"}, PreviewSurfaceSize},
        Case{{"--surface", "print"}, PrintSurfaceSize}, Case{{"--surface=print"}, PrintSurfaceSize}}) {
    const QString out = path("out.png");
    // The cases share one output path, so the previous image is removed first; otherwise a run
    // that wrote nothing could pass with the old one.
    QFile::remove(out);
    const CliRun run = RunCli(QStringList{"render", file, out} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage image(out);
    ASSERT_EQ(image.size(), c.size) << c.options.join(' ').toStdString();
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), RenderInProcess(file, c.size))
        << c.options.join(' ').toStdString();
  }
  // A path that looks like an option, after "--".
  ASSERT_EQ(RunCli({"render", "--surface", "print", "--", file, path("--odd.png")}).exitCode, 0);
  EXPECT_EQ(QImage(path("--odd.png")).size(), PrintSurfaceSize);
  // And something was drawn besides the outline: the picture's corner.
  const QImage image(path("out.png"));
  // The loop's last case left a print-size image in out.png, so this position is in print
  // coordinates. A different last case would need another position.
  EXPECT_EQ(image.pixel(57, 101), qRgb(0, 0, 255));
}

// A file manager asks for thumbnails of large documents too: one of a
// 6000 x 4000 picture is made, the envelope scaled to fit the size asked
// for. (What it costs beside an empty document, bench_thumbnail measures.)
TEST_F(Cli, ThumbnailOfALargeDocumentHasTheSizeAskedFor) {
  {
    // The inner scope frees the document, whose picture alone is 6000 * 4000 * 3 = 72000000 bytes,
    // before the tool starts.
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    doc.Picture.Width = 6000;
    doc.Picture.Height = 4000;
    // The byte count comes from the width and height, so they have to be set first.
    doc.Picture.Pixels.assign(doc.Picture.byteCount(), 0x5A);
    WriteDocumentFile(QFile::encodeName(path("large.tvl")).toStdString(), doc.Blocks, doc.Picture);
  }
  const CliRun run = RunCli({"thumbnail", path("large.tvl"), path("large.png"), "256"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QImage thumbnail(path("large.png"));
  ASSERT_FALSE(thumbnail.isNull());
  // QSize computes the fitted size, so the shorter side is rounded by Qt's rule and not by a
  // formula repeated here.
  EXPECT_EQ(thumbnail.size(), PreviewSurfaceSize.scaled(256, 256, Qt::KeepAspectRatio));
}

TEST_F(Cli, BadInputFailsAndWritesNothing) {
  ASSERT_EQ(RunCli({"new", path("good.tvl")}).exitCode, 0);
  QFile good(path("good.tvl"));
  ASSERT_TRUE(good.open(QIODevice::ReadOnly));
  QFile cut(path("truncated.tvl"));
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // A whole document without a picture has 5408 bytes, so 5000 end inside the block records,
  // before the picture's size is reached.
  cut.write(good.read(5000));
  cut.close();

  struct Case {
    QStringList args;
    QString error;
  };
  const QString out = path("out.png");
  const QString missing = path("missing.tvl");
  const QString truncated = path("truncated.tvl");
  const QString doc = path("good.tvl");
  const QString pipe = path("pipe.tvl");
  // A named pipe that has no writer: an ordinary blocking open for reading would wait until
  // RunCli's time limit. The tool has to refuse it with an error instead.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  for (const Case& c : {
           // With no arguments the usage goes to standard error with a failing exit code, unlike
           // --help, which prints it on standard output and succeeds.
           Case{{}, "Usage"},
           Case{{"frobnicate"}, "unknown command"},
           Case{{"render", missing, out}, "cannot read " + missing + ": File not found"},
           Case{{"render", truncated, out}, "cannot read " + truncated + ": Read beyond end of file"},
           Case{{"render", doc, out, "--bogus", "1"}, "unknown option --bogus"},
           Case{{"render", doc, out, "--surface", "poster"},
                "tovrell-cli: --surface must be preview or print, not poster\n"},
           Case{{"render", doc, out, "--surface"}, "tovrell-cli: option --surface needs a value\n"},
           Case{{"render", doc}, "missing argument"},
           Case{{"render", doc, out, "extra"}, "unexpected argument"},
           Case{{"render", doc, path("no/such/folder/out.png")}, "cannot write"},
           Case{{"thumbnail", missing, out, "128"}, "cannot read " + missing + ": File not found"},
           Case{{"thumbnail", truncated, out, "128"},
                "cannot read " + truncated + ": Read beyond end of file"},
           Case{{"thumbnail", pipe, out, "128"}, "cannot read " + pipe + ": File access denied"},
           Case{{"thumbnail", dir.path(), out, "128"}, "cannot read " + dir.path() + ": File access denied"},
           Case{{"thumbnail", doc, out, "0"},
                "tovrell-cli: SIZE must be a number of pixels from 1 to 4096\n"},
           Case{{"thumbnail", doc, out, "big"},
                "tovrell-cli: SIZE must be a number of pixels from 1 to 4096\n"},
           Case{{"thumbnail", doc, out}, "missing argument"},
           Case{{"dump", missing}, "cannot read " + missing + ": File not found"},
           Case{{"dump", truncated}, "cannot read " + truncated + ": Read beyond end of file"},
           // The system's error 5, which is no "File access denied".
           Case{{"dump", "/proc/self/mem"}, "cannot read /proc/self/mem: I/O error: Input/output error"},
           Case{{"dump", doc, "--bogus=1"}, "unknown option --bogus"},
           Case{{"new"}, "missing argument"},
           Case{{"new", path("no/such/folder/new.tvl")},
                "cannot write " + path("no/such/folder/new.tvl") + ": Invalid filename"},
       }) {
    const CliRun run = RunCli(c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_NE(run.exitCode, 0) << what;
    EXPECT_TRUE(run.err.contains(c.error.toUtf8())) << what << "\n" << run.err.toStdString();
    // A script that captures standard output must not receive part of a result from a failed
    // command.
    EXPECT_TRUE(run.out.isEmpty()) << what;
    // The path is shared by all the cases and never created by the test, so a file here means that
    // a failed command wrote one.
    EXPECT_FALSE(QFile::exists(out)) << what;
  }
  // Catches files left under other names as well. The pipe is not in the list because QDir counts
  // it as a system file, which QDir::Files alone leaves out.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
            (QStringList{"good.tvl", "truncated.tvl"}));
}

TEST_F(Cli, AnOutputThatCannotBeWrittenFailsWithTheReasonAndStaysAsItWas) {
  const QString file = writeFilledDocument();
  for (const char* name : {"out.png", "out.pdf"}) {
    SCOPED_TRACE(name);
    const QString out = path(name);
    // An output from an earlier run, which must survive the failure. It is closed before the tool
    // starts so that its content is on disk and not in a buffer.
    QFile previous(out);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("the previous output");
    previous.close();

    // Every output is larger than a kilobyte.
    const CliRun run = RunCli({"render", file, out}, test_support::FileSizeLimit(1024));
    // RunCli gives -1 for a program ended by a signal, and exceeding a file size limit raises one
    // by default. An exit code of 1 therefore shows that the tool met the failed write and
    // reported it.
    EXPECT_EQ(run.exitCode, 1) << "the tool must end on its own, with an error";
    EXPECT_TRUE(run.err.contains("tovrell-cli: cannot write " + out.toUtf8() + ": "))
        << run.err.toStdString();
    // Qt's text for a device that has recorded no error; finding it would mean the system's reason
    // was lost on the way to the message.
    EXPECT_FALSE(run.err.contains("Unknown error")) << run.err.toStdString();
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "the previous output");
    previous.close();
  }
  // The names are in QDir's sorting order, and by now both outputs have been through a failed run.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
            (QStringList{"filled.tvl", "out.pdf", "out.png"}))
      << "no temporary file is left behind";
}

TEST_F(Cli, EveryOutputGetsTheModeOfANewFile) {
  const QString file = writeFilledDocument();
  const auto modeOf = [](const QString& name) {
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(name).constData(), &status), 0) << name.toStdString();
    // Keeps the permission bits, with set-user-ID, set-group-ID and sticky, and drops the file
    // type.
    return status.st_mode & 07777;
  };
  ASSERT_EQ(RunCli({"new", path("new.tvl")}).exitCode, 0);
  ASSERT_EQ(RunCli({"render", file, path("out.png")}).exitCode, 0);
  ASSERT_EQ(RunCli({"render", file, path("out.pdf")}).exitCode, 0);
  // The mask can be read only by setting it, so it is replaced and put back at once. The tool
  // inherits the same mask from this process.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022 the mode must be 0644. Output written to a private temporary file of mode
  // 0600 and then renamed would keep 0600 and fail here.
  EXPECT_EQ(modeOf(path("new.tvl")), 0666 & ~mask);
  EXPECT_EQ(modeOf(path("out.png")), 0666 & ~mask);
  EXPECT_EQ(modeOf(path("out.pdf")), 0666 & ~mask);
}

TEST_F(Cli, RunningOutOfMemoryIsReportedAsSuch) {
  // Sanitizers reserve far more address space than the limit set below, so the tool could not even
  // start.
  if (test_support::SanitizerBuild) GTEST_SKIP() << "a fixed address-space limit stops a sanitized program";
  // A document whose picture is all there, and too large for the memory the
  // program is given.
  ASSERT_EQ(RunCli({"new", path("small.tvl")}).exitCode, 0);
  QFile file(path("small.tvl"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Takes valid block records from a new document and leaves out its empty picture, whose size is
  // replaced below.
  QByteArray bytes = file.read(BlockRecordsSize);
  const qint32 side = 20000;
  // Appends width and height, four bytes each with the lowest first: 20000 is 0x4E20, so 20 4E 00
  // 00 is written twice.
  for (int i = 0; i < 8; ++i) bytes.append(static_cast<char>((side >> (8 * (i % 4))) & 0xFF));
  QFile big(path("big.tvl"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  big.write(bytes);
  // The file must be as long as its header promises, or the tool would fail with a read beyond the
  // end instead. The pixels take 3 * 20000 * 20000 = 1200000000 bytes, more than the 1073741824
  // allowed below, and as a hole they use next to no disk space.
  ASSERT_TRUE(big.resize(qint64{PictureOffset} + qint64{3} * side * side));  // sparse
  big.close();

  // Rendering needs the pixels (dump would read the head only).
  const CliRun run = RunCli({"render", path("big.tvl"), path("big.png")}, [] {
    // This runs in the child between fork and exec: the limit carries over into the tool and
    // leaves the test process alone.
    const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &memory);
  });
  // An allocation failure that nobody caught would abort the program and give -1 here.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.endsWith(": Out of memory\n")) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());
  EXPECT_FALSE(QFile::exists(path("big.png")));
}

}  // namespace
