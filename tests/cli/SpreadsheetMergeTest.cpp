// Mail merge from .xlsx and .ods workbooks through the command-line tool:
// the columns it lists, the pages it writes with each cell as the
// spreadsheet shows it, and a broken workbook refused before anything is
// written.

#include "CliRun.h"
#include "MergeTemplate.h"
#include "DocumentFile.h"
#include "PdfTools.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovrell;
using test_support::PdfPages;
using test_support::PdfPageText;

namespace {

// The name is simply appended to the fixture folder, so it may also lead out of it with "../", as
// one of the broken workbooks does.
QString Book(const QString& name) { return QStringLiteral(TOVRELL_FIXTURES "/sheets/") + name; }

// Runs the tool on workbooks kept as fixtures and writes its own templates and output to a
// temporary folder that goes with the test. Most checks are made on an .xlsx and an .ods of the
// same content, with one expected result for both, so a change to one fixture needs the same
// change in the other.
class SpreadsheetMerge : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // With the address book's fields, or none, so any data's rows merge.
  QString writeTemplate(bool fields = true) {
    // A text without fields asks for no column, so a run on a broken workbook cannot fail for a
    // missing column instead.
    if (!fields) return WriteMergeTemplate(path("template.tvl"), {{1, "To whom it may concern"}});
    return WriteMergeTemplate(path("template.tvl"),
                              {{1, "{Name}"}, {2, "{Street}"}, {3, "{Postcode} {City}"}, {10, "{Note} letter"}});
  }
};

TEST_F(SpreadsheetMerge, ColumnsAreTheFirstRowOfTheFirstSheet) {
  for (const char* book : {"book.xlsx", "book.ods"}) {
    const CliRun run = RunCli({"merge", "--columns", Book(book)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Name\nStreet\nCity\nPostcode\nNote\n") << book;
    // The same workbook on the standard input.
    QProcess process;
    // On the standard input there is no file name, so the kind of workbook has to be told from its
    // content.
    process.start(QStringLiteral(TOVRELL_CLI), {"merge", "--columns", "-"});
    QFile file(Book(book));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    process.write(file.readAll());
    // The tool needs the end of its input to know the workbook is complete; with the channel left
    // open it could wait until the time limit.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(process.readAllStandardOutput(), "Name\nStreet\nCity\nPostcode\nNote\n") << book << " on stdin";
  }
}

TEST_F(SpreadsheetMerge, EachRowIsAPageWithItsCellsAsShown) {
  const QString doc = writeTemplate();
  for (const char* book : {"book.xlsx", "book.ods"}) {
    SCOPED_TRACE(book);
    const QString pdf = path(QString::fromLatin1(book) + ".pdf");
    const CliRun run = RunCli({"merge", doc, Book(book), pdf});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(PdfPages(pdf), 3);
    // One list per page, in the order of the sheet's rows. "01234 Bath" joins two cells in block 3
    // and shows that the postcode keeps its leading zero, which a bare number would lose.
    const QStringList expected[] = {
        {"Ann Smith", "1 High Street", "01234 Bath", "First letter"},
        {QStringLiteral("Иван Петров"), QStringLiteral("ул. Ленина, 5"), QStringLiteral("101000 Москва"),
         "Second letter"},
        {"Wu Li", "22 Long Road", "98765 Leeds", "Third letter"},
    };
    for (int page = 1; page <= 3; ++page) {
      const QString text = PdfPageText(pdf, page);
      for (const QString& line : expected[page - 1])
        EXPECT_TRUE(text.contains(line))
            << line.toStdString() << " on page " << page << ": " << text.toStdString();
    }
  }
}

// --sheet takes a sheet by its name, in any script, for the columns and the
// merge alike; a name the workbook lacks is an error listing the sheets.
TEST_F(SpreadsheetMerge, SheetTakesTheSheetNamed) {
  // A template with the one field {Column}, the header that the named sheet is expected to list
  // below.
  TDocument template_;
  InitialiseDocument(template_, DefaultFontRecord());
  SetText(template_.Blocks[1], "{Column}");
  const QString doc = path("column.tvl");
  WriteDocumentFile(QFile::encodeName(doc).toStdString(), template_.Blocks, template_.Picture);
  for (const char* book : {"sheets.xlsx", "sheets.ods"}) {
    SCOPED_TRACE(book);
    const QString sheet = QStringLiteral("Адреса");
    const CliRun columns = RunCli({"merge", "--columns", Book(book), "--sheet", sheet});
    EXPECT_EQ(columns.exitCode, 0) << columns.err.toStdString();
    EXPECT_EQ(columns.out, "Column\n");
    const QString pdf = path("sheet.pdf");
    // (The first sheet's "first" comes out of the PDF with its "fi" joined.)
    for (const QString& chosen : {QString(), sheet}) {
      // An empty name stands for no --sheet at all, which takes the first sheet. Both passes write
      // the same PDF, the later one replacing the earlier.
      QStringList args{"merge", doc, Book(book), pdf};
      if (!chosen.isEmpty()) args << "--sheet" << chosen;
      const CliRun run = RunCli(args);
      ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
      ASSERT_EQ(PdfPages(pdf), 1);
      // "second" must be there exactly when the sheet was named. Its absence is what tells the
      // first sheet, as that sheet's own word cannot be searched for reliably.
      EXPECT_EQ(PdfPageText(pdf, 1).contains(QLatin1String("second")), !chosen.isEmpty())
          << PdfPageText(pdf, 1).toStdString();
    }
    const CliRun unknown = RunCli({"merge", "--columns", Book(book), "--sheet", "Nowhere"});
    EXPECT_EQ(unknown.exitCode, 1);
    // Both sheets of the workbook must be listed, so that the user can pick the right name from
    // the error.
    EXPECT_TRUE(QString::fromUtf8(unknown.err).contains(QStringLiteral("Summary"))) << unknown.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(unknown.err).contains(sheet)) << unknown.err.toStdString();
  }
}

TEST_F(SpreadsheetMerge, ABrokenWorkbookIsNamedAndNothingIsWritten) {
  const QString doc = writeTemplate(false);
  struct Case {
    const char* book;
    const char* reason;
  };
  // The reasons name the place inside the workbook as well as the fault. Column XFE is one past
  // the last: XFD is 24 * 676 + 6 * 26 + 4 = 16384, so XFE is 16385.
  for (const Case& c :
       {Case{"malformed.xlsx", "xl/worksheets/sheet1.xml, line 2: mismatched tag"},
        Case{"../sheets-at-limits/bomb.xlsx", "xl/worksheets/sheet1.xml: more than 256 MiB once inflated"},
        Case{"too-wide.ods", "sheet \"Wide\", row 2, column XFE: a cell beyond the last column"}}) {
    const QString pdf = path("out.pdf");
    const CliRun run = RunCli({"merge", doc, Book(c.book), pdf, "--tvl", path("row-{n}.tvl")});
    EXPECT_EQ(run.exitCode, 1) << c.book;
    // The path is expected just as it was given, "../" included, and encoded as a file name
    // because the error output is compared as bytes.
    const QByteArray expected = "cannot read " + QFile::encodeName(Book(c.book)) + ": " + c.reason;
    EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing was written")) << run.err.toStdString();
    // The cases share these names in one folder, so output left by one would also show up in the
    // next.
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(path("row-1.tvl")));
  }
}

}  // namespace
