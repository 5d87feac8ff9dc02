// Mail merge from the command line: the PDF's texts and pixels row by row,
// the checks that come before any output, and what a long merge costs.

#include "CliRun.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "PdfTools.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace tovrell;
using test_support::PdfPageImage;
using test_support::PdfPages;
using test_support::PdfPageText;

namespace {

// Gives a test its own temporary folder, which QTemporaryDir removes with the fixture, so tests
// may reuse names such as out.pdf without meeting another's files. The usual path is to write a
// template and a CSV there, run the tool on them through RunCli, then look at its exit code, its
// error text and the files it left. InternationalMerge builds on the same folder and template.
class Merge : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // Fields in single-line blocks and in the memo, a literal brace, and a
  // picture, so a page shows every kind of content.
  QString writeTemplate(bool withPicture = true) {
    TDocument doc;
    InitialiseDocument(doc, DefaultFontRecord());
    SetText(doc.Blocks[1], "{Name}");
    doc.Blocks[1].Font.Name.assign("Liberation Serif");
    // Size and Height tell the same size twice and should change together: 14 points at 96 pixels
    // to the inch are 18.67, so 19 pixels, held as a negative number.
    doc.Blocks[1].Font.Size = 14;
    doc.Blocks[1].Font.Height = -19;
    // Doubled braces stand for a literal brace: with Street 2 and Town the block reads "Street 2,
    // Town {1}", and no column named 1 is looked for.
    SetText(doc.Blocks[2], "{Street}, {City} {{1}}");
    SetAlign(doc.Blocks[2], AlignLeft);
    SetText(doc.Blocks[3], "Fixed line");
    SetText(doc.Blocks[10], "Dear {Name},\r\n{Note}");
    if (withPicture) {
      // Pixels takes three bytes a pixel, row by row, so 40 x 30 needs 3600 of them. The largest
      // values, 39 * 6 = 234 and 29 * 8 = 232, still fit a byte. The memory test at the end finds
      // the picture in the PDF by its width of 40, so a new width must be changed there too.
      doc.Picture.Width = 40;
      doc.Picture.Height = 30;
      // Smooth, so that drawing it at another scale changes no pixel much.
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
          doc.Picture.Pixels.insert(doc.Picture.Pixels.end(), {static_cast<std::uint8_t>(x * 6),
                                                               static_cast<std::uint8_t>(y * 8), 200});
    }
    const QString file = path("template.tvl");
    WriteDocumentFile(QFile::encodeName(file).toStdString(), doc.Blocks, doc.Picture);
    return file;
  }
  // Writes the bytes as they are, with no conversion, so a test decides encoding, byte order mark
  // and line ends itself. A second call with the same name replaces the file. The file is closed,
  // and so flushed, on return, before the tool can read it.
  QString writeData(const QByteArray& csv, const QString& name = "data.csv") {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    return f.fileName();
  }
  // The quoted note holds a line break, so one row takes two lines of the file: row 1 is Person
  // 1;Street 1;Town;"Note 1, then second line" on the next. A reader that counted lines would find
  // twice the rows.
  static QByteArray Rows(int count) {
    QByteArray csv = "Name;Street;City;Note\r\n";
    for (int i = 1; i <= count; ++i)
      csv += QStringLiteral("Person %1;Street %1;Town;\"Note %1\r\nsecond line\"\r\n").arg(i).toUtf8();
    return csv;
  }
};

// How many 8 x 8 squares of the two pages differ in how much ink they hold
// by more than an eighth of a square: a glyph drawn as an outline rather
// than as the print image's pixels has its edges elsewhere by a fraction of
// a pixel, while a text out of place, missing or different fills or empties
// whole squares.
int DifferentSquares(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return a.width() * a.height() + 1;
  constexpr int Square = 8;
  int different = 0;
  // Only whole squares are compared: in a page 100 pixels wide, 12 squares cover 96 and the last 4
  // columns are left out.
  for (int y = 0; y + Square <= a.height(); y += Square)
    for (int x = 0; x + Square <= a.width(); x += Square) {
      // The differences are summed with their sign, so ink that merely moves inside a square
      // cancels out. The limit is 255 * 64 / 8 = 2040, the ink of 8 black pixels: 8 missing pixels
      // are still let pass, 9 (2295) make the square count.
      int ink = 0;
      for (int dy = 0; dy < Square; ++dy)
        for (int dx = 0; dx < Square; ++dx)
          ink += qGray(a.pixel(x + dx, y + dy)) - qGray(b.pixel(x + dx, y + dy));
      if (std::abs(ink) > 255 * Square * Square / 8) ++different;
    }
  return different;
}

// Searches the raw bytes, so it counts only image dictionaries that stand uncompressed and with
// this spacing. The number is meant for comparing two PDFs of the same tool.
int ImageObjects(const QString& pdf) {
  QFile f(pdf);
  f.open(QIODevice::ReadOnly);
  return static_cast<int>(f.readAll().count("/Subtype /Image"));
}

TEST_F(Merge, EachRowIsAPageWithItsTextsAsTextAndItsPixelsAsRenderDrawsThem) {
  // One run yields both sides of the comparison: the merged PDF, and through --tvl a document per
  // row, which render then draws as pixels. The merged page must match that drawing and also give
  // up its texts as text.
  const QString doc = writeTemplate();
  const QStringList names{"Ann", "Boris Godunov", "Wu"};
  const QString data = writeData(
      "Name,Street,City,Note\n"
      "Ann,Street 1,Town,\"Note 1\nsecond line\"\n"
      "Boris Godunov,Street 2,Town,\"Note 2\nsecond line\"\n"
      "Wu,Street 3,Town,\"Note 3\nsecond line\"\n");
  const QString pdf = path("merged.pdf");
  const CliRun run = RunCli({"merge", doc, data, pdf, "--tvl", path("row-{n}.tvl")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // RunCli catches the error output, so the tool has no terminal here and must stay silent about
  // its progress.
  EXPECT_FALSE(run.err.contains("rows/s")) << "no progress off a terminal: " << run.err.toStdString();
  ASSERT_EQ(PdfPages(pdf), 3);
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    const QString text = PdfPageText(pdf, row);
    // The index is that of another row, the next one round: row 1 looks for names[1], "Boris
    // Godunov", and row 3 for names[0], "Ann". The row's own name is names[row - 1].
    EXPECT_FALSE(text.contains(names[row % 3])) << "only its own row";
    for (const QString& expected :
         {names[row - 1], QStringLiteral("Street %1, Town {1}").arg(row),
          QStringLiteral("Dear %1,").arg(names[row - 1]), QStringLiteral("Note %1").arg(row),
          QStringLiteral("second line"), QStringLiteral("Fixed line")})
      EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    // The row's own document, drawn by render as a print draws it.
    const QString rowDoc = path(QStringLiteral("row-%1.tvl").arg(row));
    const QString rendered = path(QStringLiteral("row-%1.pdf").arg(row));
    ASSERT_EQ(RunCli({"render", rowDoc, rendered}).exitCode, 0);
    const QImage merged = PdfPageImage(pdf, row, path(QStringLiteral("merged-%1").arg(row)));
    const QImage single = PdfPageImage(rendered, 1, path(QStringLiteral("single-%1").arg(row)));
    EXPECT_LE(DifferentSquares(merged, single), 2);
    // The comparison sees a row's own texts.
    if (row > 1) EXPECT_GT(DifferentSquares(merged, PdfPageImage(pdf, row - 1, path("previous"))), 20);
  }
}

TEST_F(Merge, RenderVectorIsTheSamePage) {
  // The template is rendered unmerged, so its fields stay as they are typed; only the way of
  // drawing differs between the two PDFs.
  const QString doc = writeTemplate();
  ASSERT_EQ(RunCli({"render", doc, path("raster.pdf")}).exitCode, 0);
  ASSERT_EQ(RunCli({"render", doc, path("vector.pdf"), "--vector"}).exitCode, 0);
  EXPECT_TRUE(PdfPageText(path("vector.pdf"), 1).contains("Fixed line"));
  // A raster page is pixels and has no text to extract. Without this check the test would also
  // pass if --vector were ignored, since the two pages would then be identical.
  EXPECT_FALSE(PdfPageText(path("raster.pdf"), 1).contains("Fixed line"));
  EXPECT_LE(DifferentSquares(PdfPageImage(path("vector.pdf"), 1, path("v")),
                             PdfPageImage(path("raster.pdf"), 1, path("r"))),
            2);
}

TEST_F(Merge, FaultsAreFoundBeforeAnythingIsWritten) {
  const QString doc = writeTemplate();
  struct Case {
    QByteArray csv;
    QStringList messages;
  };
  // The vector names the element type, which a range-for cannot deduce from nested braces alone.
  // Where a good row 1 comes before the fault, a tool that wrote as it read would leave row-1.tvl
  // behind. The long text counts 257 as 250 for the street, 2 for the comma and space, 1 for the
  // city and 4 for " {1}". The case with two unstorable characters expects both rows in one run,
  // so checking must go on after the first fault.
  for (const Case& c : std::vector<Case>{
           {"Name,Street,City\nA,B,C\n", {"block 10: the field {Note} names no column"}},
           {"Name,Street,City,Note\nA,B,C,D\n\"Two\nlines\",B,C,D\n",
            {"row 2, column \"Name\", block 1: the text takes one line"}},
           {"Name,Street,City,Note\nA,B,C,D\nA," + QByteArray(250, 's') + ",C,D\n",
            {"row 2, columns \"Street\", \"City\", block 2: the text is 257 characters long"}},
           {"Name,Street,City,Note\nA,B,C,D\nA,B,C,\xE2\x82\xB9\nA,B,\xF0\x9F\x98\x80,D\n",
            {"row 2, column \"Note\", block 10: the text cannot hold \"\xE2\x82\xB9\" (U+20B9)",
             "row 3, column \"City\", block 2: the text cannot hold \"\xF0\x9F\x98\x80\" (U+1F600)"}},
           {"Name,Street,City,Note\n\"never closed\n", {"line 2: a quoted field is never closed"}},
           {"", {"no header row"}},
       }) {
    // The cases share one folder, and the data file is replaced each time. That works because no
    // case may leave output: a leftover out.pdf would fail the later cases as well.
    const QString data = writeData(c.csv);
    const CliRun run = RunCli({"merge", doc, data, path("out.pdf"), "--tvl", path("row-{n}.tvl")});
    EXPECT_EQ(run.exitCode, 1);
    for (const QString& message : c.messages)
      EXPECT_TRUE(run.err.contains(message.toUtf8()))
          << message.toStdString() << " in " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing was written")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
    EXPECT_FALSE(QFile::exists(path("row-1.tvl")));
  }
}

// Names as an international address list has them: Latin with diacritics,
// Greek, Kazakh, Turkish, Vietnamese and Cyrillic, drawn as text in the
// PDF. Only the documents that --tvl keeps are held to Windows-1251, and
// only they are refused.
class InternationalMerge : public Merge {
 protected:
  QString names = QStringLiteral(TOVRELL_FIXTURES "/csv/international-names.csv");
  // The data rows without the header, so row N of the merge is element N - 1. Splitting at line
  // ends, and at commas in the test, is not a CSV reader: the fixture must keep to fields without
  // quotes, line breaks or commas inside them.
  QStringList rows() const {
    QFile file(names);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeFirst();
    return lines;
  }
};

TEST_F(InternationalMerge, EveryNameIsOnItsPageInItsOwnScript) {
  const QString doc = writeTemplate(false);
  const QString pdf = path("names.pdf");
  // Without --tvl no document is stored, so names outside Windows-1251 must pass here.
  const CliRun run = RunCli({"merge", doc, names, pdf});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList all = rows();
  ASSERT_EQ(PdfPages(pdf), all.size());
  for (int row = 1; row <= all.size(); ++row) {
    const QStringList fields = all[row - 1].split(QLatin1Char(','));
    const QString text = PdfPageText(pdf, row);
    // The texts as the template's blocks put them together: name, street and city with the literal
    // {1}, greeting, note.
    for (const QString& expected :
         {fields[0], fields[1] + ", " + fields[2] + " {1}", "Dear " + fields[0] + ",", fields[3]})
      EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
  }
}

TEST_F(InternationalMerge, DocumentsAreRefusedOnlyForTheRowsWindows1251CannotHold) {
  const QString doc = writeTemplate(false);
  // The same data as above, now with --tvl, turns into an error, and the PDF that could have been
  // written is held back too.
  const CliRun refused = RunCli({"merge", doc, names, path("out.pdf"), "--tvl", path("row-{n}.tvl")});
  EXPECT_EQ(refused.exitCode, 1);
  const QString err = QString::fromUtf8(refused.err);
  for (const QString& expected :
       {QStringLiteral(
            "row 1, column \"Name\", block 1: the text cannot hold \"ë\" (U+00EB) in Windows-1251"),
        QStringLiteral("row 5, column \"Name\", block 1: the text cannot hold \"Ζ\" (U+0396)"),
        QStringLiteral("row 6, column \"Name\", block 1: the text cannot hold \"Ә\" (U+04D8)"),
        QStringLiteral("nothing was written")})
    EXPECT_TRUE(err.contains(expected)) << expected.toStdString() << " in " << err.toStdString();
  EXPECT_FALSE(err.contains(QStringLiteral("row 7"))) << "Cyrillic is stored: " << err.toStdString();
  EXPECT_FALSE(QFile::exists(path("out.pdf")));
  EXPECT_FALSE(QFile::exists(path("row-7.tvl")));

  // Left out, each row still has its page; only its document is missing.
  const CliRun skipped =
      RunCli({"merge", doc, names, path("out.pdf"), "--tvl", path("row-{n}.tvl"), "--skip-bad"});
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err.toStdString();
  EXPECT_TRUE(skipped.err.contains("no document: row 1, column \"Name\", block 1"))
      << skipped.err.toStdString();
  EXPECT_EQ(PdfPages(path("out.pdf")), rows().size());
  // Row 7 is the only one whose texts Windows-1251 can hold, so it alone gets a document, while
  // the PDF above has a page for every row. The number follows the fixture's order: a row added
  // before it moves it.
  for (int row = 1; row <= rows().size(); ++row)
    EXPECT_EQ(QFile::exists(path(QStringLiteral("row-%1.tvl").arg(row))), row == 7) << row;
  TDocument stored;
  ReadDocument(QFile::encodeName(path("row-7.tvl")).toStdString(), stored);
  // The stored text is compared as Windows-1251 bytes, one to a letter; UTF-8 would take two for
  // each Cyrillic letter.
  EXPECT_EQ(stored.Blocks[1].Text.view(), "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2");
}

// Every file the merge cannot read or write is named in its error.
TEST_F(Merge, FilesThatCannotBeUsedAreNamed) {
  const QString doc = writeTemplate(false);
  const QString data = writeData("Name,Street,City,Note\nOne,s,c,n\nTwo,s,c,n\n");
  const QString missing = path("missing.csv");
  // The name the error must show is the pattern with {n} already replaced by the first row's
  // number.
  const QString nowhere = path("no/folder/row-1.tvl");
  struct Case {
    QStringList args;
    QString error;
  };
  // The error text is compared whole, so an added or missing line fails. Only the unreadable data
  // file is followed by "nothing was written". The last case names no PDF: --tvl alone is output
  // enough for a merge.
  for (const Case& c : {
           Case{{"merge", doc, missing, path("out.pdf")},
                "tovrell-cli: cannot read " + missing + ": File not found\nnothing was written\n"},
           Case{{"merge", path("gone.tvl"), data, path("out.pdf")},
                "tovrell-cli: cannot read " + path("gone.tvl") + ": File not found\n"},
           Case{{"merge", doc, data, "--tvl", path("no/folder/row-{n}.tvl")},
                "tovrell-cli: cannot write " + nowhere + ": Invalid filename\n"},
       }) {
    const CliRun run = RunCli(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(run.err), c.error);
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
  }
}

TEST_F(Merge, ColumnsListsWhatTheDataOffers) {
  // The three bytes of the UTF-8 byte order mark must not become part of the first column's name.
  const QString data = writeData("\xEF\xBB\xBFName;Street;City\r\nA;B;C\r\n");
  struct Case {
    QStringList options;
    QByteArray out;
  };
  // With no option the semicolon is found from the data. Told to split at commas, the tool finds
  // none in the header and so offers the whole line as one column.
  for (const Case& c : {Case{{}, "Name\nStreet\nCity\n"}, Case{{"--separator", ","}, "Name;Street;City\n"}}) {
    const CliRun run = RunCli(QStringList{"merge", "--columns", data} + c.options);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, c.out);
  }
  // Exit code 2 marks a command line that makes no sense, here an output file beside --columns; a
  // file that cannot be read, below, gives 1.
  EXPECT_EQ(RunCli({"merge", "--columns", data, path("extra.pdf")}).exitCode, 2);
  const CliRun missing = RunCli({"merge", "--columns", path("none.csv")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(QString::fromUtf8(missing.err),
            "tovrell-cli: cannot read " + path("none.csv") + ": File not found\n");
}

TEST_F(Merge, SkipBadLeavesOutTheFaultyRowsAndRowsPicksARange) {
  const QString doc = writeTemplate(false);
  // Row 2 has a line break in its name, which the single-line block 1 cannot take.
  const QString data =
      writeData("Name,Street,City,Note\nOne,s,c,n\n\"Tw\no\",s,c,n\nThree,s,c,n\nFour,s,c,n\n");
  CliRun run = RunCli({"merge", doc, data, path("skip.pdf"), "--skip-bad"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("left out: row 2, column \"Name\", block 1")) << run.err.toStdString();
  // Of four rows three remain, and the pages close up: page 2 shows row 3.
  ASSERT_EQ(PdfPages(path("skip.pdf")), 3);
  EXPECT_TRUE(PdfPageText(path("skip.pdf"), 2).contains("Three"));

  // Both ends of the range count. The run succeeds without --skip-bad although row 2 is faulty, so
  // rows outside the range must not stop a merge.
  run = RunCli({"merge", doc, data, path("range.pdf"), "--rows", "3-4"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_EQ(PdfPages(path("range.pdf")), 2);
  EXPECT_TRUE(PdfPageText(path("range.pdf"), 1).contains("Three"));
  EXPECT_TRUE(PdfPageText(path("range.pdf"), 2).contains("Four"));
}

TEST_F(Merge, DataInWindows1251WithSemicolonsOrAsToldReadsTheSame) {
  const QString doc = writeTemplate(false);
  const QByteArray cp1251 = "Name;Street;City;Note\r\n\xC8\xE2\xE0\xED;s;c;n\r\n";  // "Иван"
  // The first pass leaves encoding and separator to be found from the data, the second states
  // them; both must read the same name.
  for (const QStringList& options :
       {QStringList{}, QStringList{"--encoding", "windows-1251", "--separator", ";"}}) {
    const CliRun run = RunCli(QStringList{"merge", doc, writeData(cp1251), path("ru.pdf")} + options);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(PdfPageText(path("ru.pdf"), 1).contains(QStringLiteral("Иван")));
  }
  // Three command lines refused as such with 2: a separator the tool does not take, --print
  // together with a PDF, and a merge with no output named.
  EXPECT_EQ(RunCli({"merge", doc, writeData(cp1251), path("x.pdf"), "--separator", "|"}).exitCode, 2);
  EXPECT_EQ(RunCli({"merge", doc, writeData(cp1251), path("x.pdf"), "--print"}).exitCode, 2);
  EXPECT_EQ(RunCli({"merge", doc, writeData(cp1251)}).exitCode, 2);
}

// On a terminal (script(1) gives the tool one) a progress line shows how far
// the merge is, unless --quiet; off a terminal there is none (see above).
TEST_F(Merge, ProgressShowsOnATerminalUnlessQuiet) {
  const QString doc = writeTemplate(false);
  const QString data = writeData(Rows(5));
  for (const bool quiet : {false, true}) {
    // script hands the command to a shell, hence the quotes round each path.
    QString command = QStringLiteral("'%1' merge '%2' '%3' '%4'")
                          .arg(QStringLiteral(TOVRELL_CLI), doc, data, path("progress.pdf"));
    if (quiet) command += QStringLiteral(" --quiet");
    QProcess terminal;
    // -e makes script exit with the tool's own code, which the check below relies on; the
    // typescript goes to /dev/null, and what the terminal shows arrives on script's standard
    // output.
    terminal.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    EXPECT_EQ(terminal.exitCode(), 0);
    const QByteArray shown = terminal.readAllStandardOutput();
    EXPECT_EQ(shown.contains("5 of 5 rows"), !quiet) << shown.toStdString();
    EXPECT_EQ(shown.contains("rows/s"), !quiet) << shown.toStdString();
  }
}

// The peak resident memory of one run of the tool, in kilobytes.
long PeakKilobytes(const QStringList& args) {
  // The strings must all be in place before pointers to them are taken: growing the vector later
  // could move them and leave argv pointing at freed memory.
  std::vector<std::string> storage{TOVRELL_CLI};
  for (const QString& a : args) storage.push_back(a.toStdString());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit ends the child without running the test program's own
    // exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 reports the usage of this one child, where RUSAGE_CHILDREN would give the largest of all
  // children so far. A signal or a non-zero exit code gives -1.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

// A long merge streams: its memory is that of a short one, and its PDF holds
// the picture once.
TEST_F(Merge, TwoThousandRowsCostTheMemoryOfTenAndHoldThePictureOnce) {
  const QString doc = writeTemplate();
  const long ten = PeakKilobytes({"merge", doc, writeData(Rows(10), "ten.csv"), path("ten.pdf")});
  const long many = PeakKilobytes({"merge", doc, writeData(Rows(2000), "many.csv"), path("many.pdf")});
  // Checked before the comparison because a failed run's -1 would pass as less memory.
  ASSERT_GT(ten, 0);
  ASSERT_GT(many, 0);
  // A fifth more is allowed. Multiplying first matters in whole numbers: 12 / 10 by itself would
  // be 1 and leave no margin.
  EXPECT_LE(many, ten * 12 / 10) << "10 rows: " << ten << " kB, 2000 rows: " << many << " kB";
  EXPECT_EQ(PdfPages(path("many.pdf")), 2000);
  // Equal counts show that images do not grow with the rows; the width check below shows that the
  // picture itself is there, and once.
  EXPECT_EQ(ImageObjects(path("many.pdf")), ImageObjects(path("ten.pdf")));
  QFile many1(path("many.pdf"));
  QByteArray bytes = (many1.open(QIODevice::ReadOnly), many1.readAll());
  EXPECT_EQ(bytes.count("/Width 40"), 1) << "the picture, once";
}

}  // namespace
