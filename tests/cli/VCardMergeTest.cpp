// Contacts exported as vCards are the data of a merge like any spreadsheet:
// their columns listed, each contact an envelope of the PDF, a broken card
// named by its line before anything is written.

#include "CliRun.h"
#include "MergeTemplate.h"
#include "DocumentFile.h"
#include "Envelope.h"
#include "PdfTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tovrell;
using test_support::PdfPages;
using test_support::PdfPageText;

namespace {

const QString Contacts = QStringLiteral(TOVRELL_FIXTURES "/vcards/contacts.vcf");
const QString Russian = QStringLiteral(TOVRELL_FIXTURES "/vcards/russian-2.1.vcf");

// The fifteen columns listed for contact data even where no card fills them. Tests compare the
// output as one byte string, so the order and the final newline count too.
const QByteArray PersonAndAddressColumns =
    "Name\nFamily name\nGiven name\nAdditional name\nName prefix\nName suffix\nOrganisation\nTitle\n"
    "Street\nExtended address\nPO box\nCity\nRegion\nPostcode\nCountry\n";

// GoogleTest builds a new fixture object for every test, so each starts with an empty folder that
// goes away with the object.
class VCardMerge : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // Each pair is a block's number and its text, with column names in braces. {Work street} is a
  // column only where some contact has an address typed as work, so data merged with this template
  // needs one.
  QString writeTemplate() {
    return WriteMergeTemplate(path("template.tvl"), {{1, "{Name}"},
                                                     {2, "{Organisation}"},
                                                     {3, "{Street}"},
                                                     {4, "{Postcode} {City}"},
                                                     {5, "{Work street}"}});
  }
  // Opening for writing truncates, so a name can be used again within a test. The file is closed,
  // and its bytes flushed, when f goes out of scope at the return, before the tool reads it. The
  // check is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
  QString writeData(const QByteArray& bytes, const QString& name) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
};

TEST_F(VCardMerge, ColumnsListWhatTheContactsHold) {
  QByteArray typed = PersonAndAddressColumns;
  // Appends 2 x 7 = 14 names, from "Home street" to "Work country", after the untyped ones, which
  // makes 29 lines in all.
  for (const char* type : {"Home", "Work"})
    for (const char* part : {"street", "extended address", "PO box", "city", "region", "postcode", "country"})
      typed += QByteArray(type) + " " + part + "\n";
  CliRun run = RunCli({"merge", "--columns", Contacts});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.out, typed);

  // Read from standard input, the data is read twice from memory.
  QProcess piped;
  piped.setStandardInputFile(Contacts);
  piped.start(QStringLiteral(TOVRELL_CLI), {"merge", "--columns", "-"});
  ASSERT_TRUE(piped.waitForFinished(60000));
  EXPECT_EQ(piped.exitCode(), 0) << piped.readAllStandardError().toStdString();
  EXPECT_EQ(piped.readAllStandardOutput(), typed);

  // Without typed addresses: known by the extension, or by the content.
  for (const auto& [bytes, name] :
       {std::pair<QByteArray, QString>{"", "empty.vcf"},
        {"\r\nbegin:vcard\r\nversion:2.1\r\nADR:;;Elm 1;Oslo;;;\r\nend:vcard\r\n", "exported.txt"}}) {
    // The empty file has only its extension to go by and still gets the full list. The other has a
    // .txt name, a blank first line and lower-case keywords, and its ADR has no type, so no Home
    // or Work columns follow.
    run = RunCli({"merge", "--columns", writeData(bytes, name)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, PersonAndAddressColumns) << name.toStdString();
  }
}

TEST_F(VCardMerge, EachContactIsAPageOfThePdf) {
  const QString pdf = path("contacts.pdf");
  const CliRun run = RunCli({"merge", writeTemplate(), Russian, pdf});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Stops here on a wrong count, since the texts below are read from pages 1 and 2.
  ASSERT_EQ(PdfPages(pdf), 2);
  const QString first = PdfPageText(pdf, 1);
  for (const QString& expected :
       {QStringLiteral("Иван Иванович Иванов"), QStringLiteral("ООО «Ромашка», Отдел продаж"),
        QStringLiteral("Ленинский проспект, д. 100, корп. 2, подъезд 3"), QStringLiteral("119421 Москва"),
        QStringLiteral("ул. Тверская, д. 7")})
    EXPECT_TRUE(first.contains(expected)) << expected.toStdString() << " in " << first.toStdString();
  const QString second = PdfPageText(pdf, 2);
  for (const QString& expected : {QStringLiteral("Анна Петрова"), QStringLiteral("Садовая ул., 5"),
                                  QStringLiteral("190000 Санкт-Петербург")})
    EXPECT_TRUE(second.contains(expected)) << expected.toStdString() << " in " << second.toStdString();
  // A value of the first contact must not stay behind on the second one's page.
  EXPECT_FALSE(second.contains(QStringLiteral("Иван"))) << second.toStdString();
}

TEST_F(VCardMerge, ABrokenCardIsNamedBeforeAnythingIsWritten) {
  const QString doc = writeTemplate();
  struct Case {
    QByteArray vcard;
    QByteArray message;
  };
  for (const Case& c : {
           Case{"BEGIN:VCARD\nVERSION:3.0\nFN:Ann\nADR;TYPE=work:;;Elm 1;Oslo;;;\nEND:VCARD\n"
                "BEGIN:VCARD\nVERSION:3.0\nFN:Bob\n",
                "line 6: BEGIN:VCARD without END:VCARD"},
           Case{"BEGIN:VCARD\nVERSION:2.1\nFN;ENCODING=QUOTED-PRINTABLE:=D0=9\nADR;WORK:;;Elm "
                "1;;;;\nEND:VCARD\n",
                "line 3: FN has malformed quoted-printable"},
       }) {
    const CliRun run = RunCli({"merge", doc, writeData(c.vcard, "broken.vcf"), path("out.pdf")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("nothing was written")) << run.err.toStdString();
    // In the first case Ann's card is intact, yet not even her page may be put out.
    EXPECT_FALSE(QFile::exists(path("out.pdf")));
  }
}

}  // namespace
