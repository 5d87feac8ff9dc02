// Mail merge from an Excel 97-2003 workbook with the command-line tool: its
// columns, a PDF of its rows from a file and from the standard input, and a
// broken workbook named in the error.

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

// Ends in a slash, so file names are appended to it directly.
const QString Fixtures = QStringLiteral(TOVRELL_FIXTURES "/xls/");

class XlsMerge : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // The second block joins three columns with fixed punctuation: 12 Baker Street, London and 90210
  // become "12 Baker Street, London 90210".
  QString writeTemplate() {
    return WriteMergeTemplate(path("template.tvl"), {{1, "{Name}"}, {2, "{Street}, {City} {Index}"}});
  }
};

TEST_F(XlsMerge, ColumnsListsTheFirstSheetsHeader) {
  const CliRun run = RunCli({"merge", "--columns", Fixtures + "addresses.xls"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Compares the whole output, so a value from a data row or a changed column order fails.
  EXPECT_EQ(run.out, "Name\nStreet\nCity\nIndex\n");
}

TEST_F(XlsMerge, PutsOutAPageForEachRowFromAFileOrTheStandardInput) {
  const QString doc = writeTemplate();
  // Expected texts in the order of the sheet's rows, one list for each page.
  const QStringList pages[] = {{"Иванов Пётр", "ул. Ленина, 5, Москва 101000"},
                               {"John Smith", "12 Baker Street, London 90210"},
                               {"Петрова Анна", "пр. Мира, 17, Казань 420000"}};
  const CliRun run = RunCli({"merge", doc, Fixtures + "addresses.xls", path("file.pdf")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  QProcess piped;
  // The redirection has to be set before start(). With "-" as the data argument the tool gets no
  // file name, hence no extension to tell the format by.
  piped.setStandardInputFile(Fixtures + "addresses.xls");
  piped.start(QStringLiteral(TOVRELL_CLI), {"merge", doc, "-", path("piped.pdf")});
  ASSERT_TRUE(piped.waitForFinished(60000));
  // The exit code means something only once the process has finished, hence the wait above.
  ASSERT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().toStdString();

  for (const QString& pdf : {path("file.pdf"), path("piped.pdf")}) {
    // Three rows give three pages, so the header must not become an envelope. A wrong count stops
    // the test before it reads pages that may not exist.
    ASSERT_EQ(PdfPages(pdf), 3) << pdf.toStdString();
    for (int page = 1; page <= 3; ++page)
      for (const QString& text : pages[page - 1])
        EXPECT_TRUE(PdfPageText(pdf, page).contains(text)) << page << " " << text.toStdString();
  }
}

TEST_F(XlsMerge, NamesTheWorkbookAndThePlaceOfItsFault) {
  const QString doc = writeTemplate();
  const QString data = Fixtures + "far-date.xls";
  const CliRun run = RunCli({"merge", doc, data, path("out.pdf")});
  EXPECT_EQ(run.exitCode, 1);
  // The full error text is compared: the path as it was given, the sheet, the cell, the reason and
  // the closing line.
  EXPECT_EQ(QString::fromUtf8(run.err),
            "tovrell-cli: cannot read " + data +
                ": sheet \"Kinds\", cell B17: a date or time outside the years 1900 "
                "to 9999\nnothing was written\n");
  EXPECT_FALSE(QFile::exists(path("out.pdf")));
}

}  // namespace
