// Contacts as mail-merge rows: each rule of the three vCard versions as a
// table of small cards, the faults each named by its line, the exports of
// real address books (tests/fixtures/make_vcards.py), and a read that
// streams however long the file or its lines.

#include "CsvReader.h"
#include "MergeData.h"
#include "TestFiles.h"
#include "VCardReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

using Rows = std::vector<std::vector<std::string>>;
// A row as its non-empty values by column, so a case names only what it is about.
using Values = std::map<std::string, std::string>;

// Returns the column names as row 0 and one row per contact after it, so the first contact is at
// index 1. Errors from the reader pass through, either from its constructor or from next(), which
// is what the tests of broken cards catch.
Rows ReadAll(const std::string& data) {
  // The reader asks for its source more than once, first to find the columns and then to read the
  // rows. It therefore gets a function that makes a fresh source from the start of the data, not
  // one source that would already be used up. The data is captured by reference and must outlive
  // the reader.
  TVCardReader reader([&data] { return CsvSourceOf(data); });
  Rows rows;
  std::vector<std::string> fields;
  while (reader.next(fields)) rows.push_back(fields);
  return rows;
}

// Pairs a row with the header in rows[0]. Empty cells are left out, so comparing the whole map
// also proves that each column a case does not mention is empty. Both at() calls throw if the row
// is missing or is wider than the header.
Values ValuesOf(const Rows& rows, std::size_t row) {
  Values values;
  for (std::size_t i = 0; i < rows.at(row).size(); ++i)
    if (!rows[row][i].empty()) values[rows[0].at(i)] = rows[row][i];
  return values;
}

// The values of the data's one contact.
Values OnlyContact(const std::string& data) {
  // Two rows are the header and the one contact. The check below does not stop the test, so on
  // another count an empty map is returned instead of reaching for a row that may not exist; the
  // caller's comparison then fails as well, and the loop goes on to its next case.
  const Rows rows = ReadAll(data);
  EXPECT_EQ(rows.size(), 2u) << data;
  return rows.size() == 2 ? ValuesOf(rows, 1) : Values{};
}

std::string Card(const std::string& version, const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

// Opened as binary so that the CR LF breaks and the folds reach the reader as the file holds them
// on each platform. A missing fixture fails the check by name and yields empty data.
std::string ReadFixture(const char* name) {
  std::ifstream in(Fixture("vcards") / name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), {}};
}

// An endless run of `unit` after `head`, made as it is read, counting what
// it gave: a long file without holding it in the test either.
struct TGenerated {
  // Given once, at the start; it may be empty, and then the run of units begins at byte 0.
  std::string head;
  // Repeated until the total is reached, so it must not be empty when the total exceeds the head.
  // The last repetition is cut short unless the total falls on the end of a unit.
  std::string unit;
  std::size_t total = 0;  // bytes, head included
  // Adds up over all sources made from this object until a test resets it. Being a pointer, it can
  // be counted up from the const source().
  std::shared_ptr<std::size_t> given = std::make_shared<std::size_t>(0);

  // Each call starts again at byte 0 with a position of its own. The source refers to this object,
  // which must outlive it, and gives 0 bytes once the total is reached. With a head of 2 bytes and
  // a unit of 3, byte 6 is unit[(6 - 2) % 3], the unit's second byte.
  TCsvReader::TSource source() const {
    // Held by pointer because the function may be copied: the copies then share one position
    // instead of each starting over. It also lets a lambda that is not mutable move the position
    // on.
    auto at = std::make_shared<std::size_t>(0);
    return [this, at](char* buffer, std::size_t size) {
      std::size_t n = 0;
      for (; n < size && *at < total; ++n, ++*at)
        buffer[n] = *at < head.size() ? head[*at] : unit[(*at - head.size()) % unit.size()];
      *given += n;
      // Fewer bytes than asked for are given only at the end of the data; the next call then gives
      // 0.
      return n;
    };
  }
};

const std::string Moscow = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";  // Москва in UTF-8
// The same word in Windows-1251, one byte a letter. It is not valid UTF-8, since 0xCC opens a
// two-byte character and 0xEE cannot continue one. So it serves both for the 2.1 cards that fall
// back to Windows-1251 and for the faults that say a property is not UTF-8.
const std::string MoscowCp1251 = "\xCC\xEE\xF1\xEA\xE2\xE0";

// The expected map must match the contact completely, so a value that strays into another column
// fails a case just as a missing one does.
TEST(VCardReader, ReadsTheColumnsOfEachVersion) {
  struct Case {
    const char* name;
    std::string data;
    Values values;
  };
  // Some cases fix the order of the steps. A fold may split the two bytes of one character, so
  // lines are joined before their text is checked as UTF-8. The version decides what a fold means:
  // "Ivan", a break and " Petrov" give "Ivan Petrov" in 2.1, where the space stays, while 3.0
  // would drop it. It also decides about commas: "Main St 1,Flat 4" is a list in 3.0, joined with
  // a comma and a space, and plain text in 2.1.
  for (const Case& c : {
           // N gives family, given, additional, prefix and suffix in that order. ADR gives PO box,
           // extended address, street, city, region, postcode and country, which is not the order
           // the columns stand in. The units of ORG share one column.
           Case{"3.0 properties",
                Card("3.0",
                     "FN:Ivan Petrov\r\nN:Petrov;Ivan;Ivanovich;Dr.;Jr.\r\nORG:Acme;Sales;East\r\n"
                     "TITLE:Director\r\nADR:PO 1;Block 2;Main St 3;Tver;Tver Oblast;170000;Russia\r\n"),
                {{"Name", "Ivan Petrov"},
                 {"Family name", "Petrov"},
                 {"Given name", "Ivan"},
                 {"Additional name", "Ivanovich"},
                 {"Name prefix", "Dr."},
                 {"Name suffix", "Jr."},
                 {"Organisation", "Acme, Sales, East"},
                 {"Title", "Director"},
                 {"PO box", "PO 1"},
                 {"Extended address", "Block 2"},
                 {"Street", "Main St 3"},
                 {"City", "Tver"},
                 {"Region", "Tver Oblast"},
                 {"Postcode", "170000"},
                 {"Country", "Russia"}}},
           Case{"LF line breaks, lower-case names, a group",
                "begin:vcard\nversion:4.0\nitem1.fn:Ann\nitem2.adr:;;Elm 1;Oslo;;;\nend:vcard\n",
                {{"Name", "Ann"}, {"Street", "Elm 1"}, {"City", "Oslo"}}},
           Case{"without FN the name is its parts in order",
                Card("2.1", "N:Ivanov;Ivan;Ivanovich;Dr.;\r\n"),
                {{"Name", "Dr. Ivan Ivanovich Ivanov"},
                 {"Family name", "Ivanov"},
                 {"Given name", "Ivan"},
                 {"Additional name", "Ivanovich"},
                 {"Name prefix", "Dr."}}},
           Case{"a short N and ORG's empty units",
                Card("3.0", "N:Solo\r\nORG:;Unit;;Team\r\n"),
                {{"Name", "Solo"}, {"Family name", "Solo"}, {"Organisation", "Unit, Team"}}},
           Case{"3.0 folds drop the space or tab, even inside a character",
                Card("3.0",
                     "FN:Iv\r\n an Pe\r\n\ttrov\r\nADR:;;;\xD0\x9C\xD0\r\n "
                     "\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0;;;\r\n"),
                {{"Name", "Ivan Petrov"}, {"City", Moscow}}},
           Case{"2.1 folds keep the space they fold at",
                Card("2.1", "FN:Ivan\r\n Petrov\r\n"),
                {{"Name", "Ivan Petrov"}}},
           Case{"escapes",
                Card("3.0", "FN:a\\,b\\;c\\\\d\\ne\\Nf\\x\r\nTITLE:one\\, two\r\n"),
                {{"Name", "a,b;c\\d\ne\nf\\x"}, {"Title", "one, two"}}},
           Case{"3.0 lists in a part are joined as a cell holds them",
                Card("3.0", "N:Doe;Jane;Q.,R.;;\r\nADR:;;Main St 1,Flat 4, Door 2,;City\\, Town;;;\r\n"),
                {{"Name", "Jane Q., R. Doe"},
                 {"Family name", "Doe"},
                 {"Given name", "Jane"},
                 {"Additional name", "Q., R."},
                 {"Street", "Main St 1, Flat 4, Door 2"},
                 {"City", "City, Town"}}},
           Case{"2.1 commas and lone backslashes are text",
                Card("2.1", "ADR:;;Main St 1,Flat 4;C:\\Town;\r\n"),
                {{"Street", "Main St 1,Flat 4"}, {"City", "C:\\Town"}}},
           Case{"quoted-printable, named and bare, with soft line breaks",
                Card("2.1",
                     "FN;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 =3D=\r\n "
                     "Bar=\r\n\r\nTITLE;QUOTED-PRINTABLE:a=0D=0Ab\r\n"),
                {{"Name", "Caf\xC3\xA9 = Bar"}, {"Title", "a\r\nb"}}},
           Case{"character sets",
                Card("2.1", "FN;CHARSET=windows-1251:" + MoscowCp1251 +
                                "\r\nN;CHARSET=KOI8-R:\xED\xCF\xD3\xCB\xD7\xC1\r\n"
                                "TITLE;CHARSET=ISO-8859-1:Caf\xE9\r\nORG;CHARSET=Windows-1252:\x80 \x93"
                                "x\x94\r\n"
                                "ADR;CHARSET=UTF-8:;;;" +
                                Moscow + ";;;\r\n"),
                {{"Name", Moscow},
                 {"Family name", Moscow},
                 {"Title", "Caf\xC3\xA9"},
                 {"Organisation", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
                 {"City", Moscow}}},
           Case{"2.1 without a charset: UTF-8 where it is, Windows-1251 where it is not",
                Card("2.1", "FN:" + MoscowCp1251 + "\r\nTITLE:" + Moscow + "\r\n"),
                {{"Name", Moscow}, {"Title", Moscow}}},
           Case{"quoted-printable in Windows-1251",
                Card("2.1", "FN;CHARSET=WINDOWS-1251;ENCODING=QUOTED-PRINTABLE:=CC=EE=F1=\r\n=EA=E2=E0\r\n"),
                {{"Name", Moscow}}},
           Case{"a byte-order mark and blank lines",
                "\xEF\xBB\xBF\r\n\r\n" + Card("3.0", "FN:Ann\r\n\r\n") + "\r\n \r\n",
                {{"Name", "Ann"}}},
           Case{"the first of repeated properties, the preferred before it",
                Card("4.0",
                     "FN:First\r\nFN:Second\r\nTITLE:One\r\nTITLE;PREF=3:Three\r\nTITLE;PREF=2:Two\r\n"),
                {{"Name", "First"}, {"Title", "Two"}}},
           Case{"skipped properties are not read",
                Card("3.0",
                     "PHOTO;ENCODING=b;TYPE=JPEG:R0lGODlh\r\n AAAA\r\n  BBBB\r\nX-BAD;CHARSET=X-NONE:\xFF\r\n"
                     "NOTE;QUOTED-PRINTABLE:=ZZ\r\nFN:Ann\r\n"),
                {{"Name", "Ann"}}},
           Case{"a 2.1 AGENT's card is not the contact's",
                Card("2.1",
                     "FN:Boss\r\nAGENT:\r\nBEGIN:VCARD\r\nVERSION:2.1\r\nFN:Assistant\r\nADR:;;Desk;;;;\r\n"
                     "END:VCARD\r\nTITLE:Chief\r\n"),
                {{"Name", "Boss"}, {"Title", "Chief"}}},
           Case{"quoted parameter values may hold : and ;",
                Card("4.0", "ADR;LABEL=\"1 Main St.\\nTown: Here; There\";TYPE=work:;;1 Main St;Town;;;\r\n"),
                {{"Street", "1 Main St"},
                 {"City", "Town"},
                 {"Work street", "1 Main St"},
                 {"Work city", "Town"}}},
       }) {
    EXPECT_EQ(OnlyContact(c.data), c.values) << c.name;
  }
}

// The preferred address fills the address columns, the preferred home and
// work ones their own, each kind of preference as its version writes it.
TEST(VCardReader, TakesThePreferredAddressOfEachType) {
  struct Case {
    const char* name;
    std::string lines;
    // The street expected in the plain, Home and Work columns; an empty one means that the contact
    // has no address of that type.
    std::string street, home, work;
  };
  // A preference is weighed separately for each column group. In the 4.0 case B has PREF=1 and is
  // work, so it fills Street and Work street. A (3) and C (2) are both home, so C fills Home
  // street, and it loses Work street to B. Where no address is preferred, the first one written
  // wins, even if it has no type.
  for (const Case& c : {
           Case{"the first without preference", "ADR;TYPE=home:;;A;;;;\r\nADR;TYPE=work:;;B;;;;\r\n", "A",
                "A", "B"},
           Case{"2.1 bare types", "ADR;WORK:;;A;;;;\r\nADR;HOME;PREF:;;B;;;;\r\nADR;HOME:;;C;;;;\r\n", "B",
                "B", "A"},
           Case{"3.0 pref in a type list", "ADR;TYPE=home:;;A;;;;\r\nADR;TYPE=work,pref:;;B;;;;\r\n", "B",
                "A", "B"},
           Case{"pref as a type of its own",
                "ADR;TYPE=work;TYPE=home:;;A;;;;\r\nADR;type=HOME;type=PREF:;;B;;;;\r\n", "B", "B", "A"},
           Case{"4.0 PREF, the lowest first",
                "ADR;PREF=3;TYPE=home:;;A;;;;\r\nADR;PREF=1;TYPE=work:;;B;;;;\r\nADR;PREF=2;TYPE=\"home,"
                "work\":;;C;;;;\r\n",
                "B", "C", "B"},
           Case{"untyped addresses are no home", "ADR;POSTAL;PARCEL:;;A;;;;\r\nADR;HOME:;;B;;;;\r\n", "A",
                "B", ""},
       }) {
    // The card says 3.0 whichever version's style the lines are in, so bare types and numbered
    // PREF are understood without regard to the declared version. The second contact makes sure
    // that the first one's addresses are settled per card: its street W must not show up in row 1.
    const Rows rows = ReadAll(Card("3.0", c.lines) + Card("3.0", "ADR;TYPE=work:;;W;;;;\r\n"));
    ASSERT_EQ(rows.size(), 3u) << c.name;
    // A copy that is not const, because operator[] adds a missing key with an empty string. That
    // is how a column that is empty or absent compares equal to the "" of a case.
    Values values = ValuesOf(rows, 1);
    EXPECT_EQ(values["Street"], c.street) << c.name;
    EXPECT_EQ(values["Home street"], c.home) << c.name;
    EXPECT_EQ(values["Work street"], c.work) << c.name;
  }
}

// The reader can know these columns only after looking through all the data, which is why it reads
// the data once before the rows.
TEST(VCardReader, OffersTypedAddressColumnsOnlyForTypesTheDataHas) {
  // The order of the columns, which differs from the order of the parts within ADR. The typed
  // groups below repeat it, and StreamsItsContacts counts on it for its field numbers.
  const std::vector<std::string> address{"Street", "Extended address", "PO box", "City",
                                         "Region", "Postcode",         "Country"};
  std::vector<std::string> person{"Name",        "Family name", "Given name",   "Additional name",
                                  "Name prefix", "Name suffix", "Organisation", "Title"};
  // The 8 columns about the person and the 7 of the address make 15, present whatever the data
  // holds.
  person.insert(person.end(), address.begin(), address.end());
  // Builds names such as "Home street" and "Home PO box". The parts are lower-case here apart from
  // "PO", so they cannot be taken from the plain address columns as they stand.
  const auto typed = [](const char* type) {
    std::vector<std::string> columns;
    for (const char* part : {"street", "extended address", "PO box", "city", "region", "postcode", "country"})
      columns.push_back(std::string(type) + " " + part);
    return columns;
  };
  // Home comes before Work in the expected header, whichever type the data mentions first.
  const auto header = [&](std::initializer_list<const char*> types) {
    std::vector<std::string> columns = person;
    for (const char* type : types) {
      const std::vector<std::string> more = typed(type);
      columns.insert(columns.end(), more.begin(), more.end());
    }
    return columns;
  };
  struct Case {
    std::string data;
    std::vector<std::string> header;
  };
  // Empty data still has a header. A type of "pref" states a preference and adds no columns, and
  // one address of two types adds both groups.
  for (const Case& c : {
           Case{"", header({})},
           Case{Card("3.0", "ADR:;;A;;;;\r\n"), header({})},
           Case{Card("3.0", "ADR;TYPE=pref:;;A;;;;\r\n") + Card("2.1", "ADR;HOME:;;B;;;;\r\n"),
                header({"Home"})},
           Case{Card("3.0", "ADR;TYPE=WORK:;;A;;;;\r\n"), header({"Work"})},
           Case{Card("3.0", "item1.ADR;type=home,work:;;A;;;;\r\n"), header({"Home", "Work"})},
       }) {
    const Rows rows = ReadAll(c.data);
    // Stops the test before rows[0] would be read from an empty list.
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], c.header) << c.data;
    // Rows are filled up to the header's width: in the case of two cards the first contact has no
    // home address, yet its row has the Home columns too, empty.
    for (const auto& row : rows) EXPECT_EQ(row.size(), c.header.size()) << c.data;
  }
}

TEST(VCardReader, NamesTheLineOfWhatItCannotRead) {
  struct Case {
    std::string data;
    // The beginning of the message; the reader may add an explanation after it.
    const char* message;
  };
  for (const Case& c : {
           Case{"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\n", "line 1: BEGIN:VCARD without END:VCARD"},
           Case{Card("3.0", "FN:Ann\r\n") + "\r\nEND:VCARD\r\n", "line 6: END:VCARD without BEGIN:VCARD"},
           Case{"BEGIN:VCARD\nFN:Ann\nBEGIN:VCARD\nFN:Bob\nEND:VCARD\n",
                "line 1: BEGIN:VCARD without END:VCARD (another card begins on line 3)"},
           Case{"BEGIN:VCARD\nAGENT:\nBEGIN:VCARD\nFN:Bob\nEND:VCARD\n",
                "line 1: BEGIN:VCARD without END:VCARD"},
           Case{Card("3.0", "") + "FN:Ann\r\n", "line 4: text outside BEGIN:VCARD ... END:VCARD"},
           Case{Card("3.0", "FN:Ann\r\nJust some words\r\n"), "line 4: a line that is no property"},
           Case{Card("5.0", ""), "line 2: vCard version \"5.0\" is none of 2.1, 3.0 and 4.0"},
           Case{Card("2.1", "FN;QUOTED-PRINTABLE:a=G1\r\n"), "line 3: FN has malformed quoted-printable"},
           Case{Card("2.1", "N;QUOTED-PRINTABLE:a=4\r\n"), "line 3: N has malformed quoted-printable"},
           Case{Card("2.1", "ADR;CHARSET=X-MAC-CYRILLIC:;;a;;;;\r\n"),
                "line 3: ADR is in the character set \"X-MAC-CYRILLIC\", which cannot be read"},
           Case{Card("3.0", "TITLE:" + MoscowCp1251 + "\r\n"), "line 3: TITLE is not UTF-8"},
           Case{Card("2.1", "FN;CHARSET=UTF-8:" + MoscowCp1251 + "\r\n"), "line 3: FN is not UTF-8"},
           Case{Card("3.0", "FN;ENCODING=b:QW5u\r\n"),
                "line 3: FN is in the encoding b, which holds no text"},
           Case{Card("3.0", "NOTE:one\r\n two\r\n three\r\nORG:\xFF\r\n"), "line 6: ORG is not UTF-8"},
           Case{Card("3.0", "FN:Ann\r\n") + "\r\n" + Card("3.0", "FN:\xC0\r\n"), "line 8: FN is not UTF-8"},
           Case{"\xFF\xFE"
                "B\0E\0",
                "line 1: the data is UTF-16"},
       }) {
    // The reading is done inside the try, whether the constructor or next() throws. An exception
    // of another type is not caught here and fails the test.
    try {
      ReadAll(c.data);
      ADD_FAILURE() << "read without an error: " << c.data;
    } catch (const EDataError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

TEST(VCardReader, ReadsTheExportsOfAddressBooks) {
  struct Case {
    const char* file;
    // The contacts in the order of the file, each by its non-empty values.
    std::vector<Values> contacts;
  };
  // The plain address columns repeat the address that wins among all types: the home one for the
  // first Russian contact and in the 4.0 file, the work one in the folded file. The second Russian
  // contact has an address without a type, so it fills no Home or Work column.
  for (const Case& c : {
           Case{"russian-2.1.vcf",
                {{{"Name", "Иван Иванович Иванов"},
                  {"Family name", "Иванов"},
                  {"Given name", "Иван"},
                  {"Additional name", "Иванович"},
                  {"Organisation", "ООО «Ромашка», Отдел продаж"},
                  {"Title", "Начальник отдела"},
                  {"Street", "Ленинский проспект, д. 100, корп. 2, подъезд 3"},
                  {"Extended address", "кв. 12"},
                  {"City", "Москва"},
                  {"Postcode", "119421"},
                  {"Country", "Россия"},
                  {"Home street", "Ленинский проспект, д. 100, корп. 2, подъезд 3"},
                  {"Home extended address", "кв. 12"},
                  {"Home city", "Москва"},
                  {"Home postcode", "119421"},
                  {"Home country", "Россия"},
                  {"Work street", "ул. Тверская, д. 7"},
                  {"Work city", "Москва"},
                  {"Work postcode", "125009"},
                  {"Work country", "Россия"}},
                 {{"Name", "Анна Петрова"},
                  {"Family name", "Петрова"},
                  {"Given name", "Анна"},
                  {"Street", "Садовая ул., 5"},
                  {"City", "Санкт-Петербург"},
                  {"Postcode", "190000"}}}},
           Case{"folded-3.0.vcf",
                {{{"Name", "Jean-François Müller-Lüdenscheidt — éditeur de cartes et d’enveloppes"},
                  {"Family name", "Müller-Lüdenscheidt"},
                  {"Given name", "Jean-François"},
                  {"Organisation", "Café, Bar & Co., Back office"},
                  {"Title", "Head of \\ and ; and, more"},
                  {"Street", "Rue de la Paix 1, Floor 3"},
                  {"Extended address", "Building B"},
                  {"City", "Paris"},
                  {"Region", "Île-de-France"},
                  {"Postcode", "75002"},
                  {"Country", "France"},
                  {"Home street",
                   "Lange Straße 12, HinterhausLange Straße 12, HinterhausLange Straße 12, HinterhausLange "
                   "Straße 12, "
                   "Hinterhaus"},
                  {"Home city", "Berlin"},
                  {"Home postcode", "10115"},
                  {"Home country", "Germany"},
                  {"Work street", "Rue de la Paix 1, Floor 3"},
                  {"Work extended address", "Building B"},
                  {"Work city", "Paris"},
                  {"Work region", "Île-de-France"},
                  {"Work postcode", "75002"},
                  {"Work country", "France"}}}},
           Case{"pref-4.0.vcf",
                {{{"Name", "Preferred Name"},
                  {"Family name", "Doe"},
                  {"Given name", "Jane"},
                  {"Additional name", "Q., R."},
                  {"Name prefix", "Dr., Prof."},
                  {"Name suffix", "PhD"},
                  {"Title", "Director"},
                  {"PO box", "PO Box 3"},
                  {"Street", "3 Main St"},
                  {"City", "Capital City"},
                  {"Region", "IL"},
                  {"Postcode", "62702"},
                  {"Country", "USA"},
                  {"Home PO box", "PO Box 3"},
                  {"Home street", "3 Main St"},
                  {"Home city", "Capital City"},
                  {"Home region", "IL"},
                  {"Home postcode", "62702"},
                  {"Home country", "USA"},
                  {"Work street", "1 Other Way"},
                  {"Work city", "Springfield"},
                  {"Work region", "IL"},
                  {"Work postcode", "62701"},
                  {"Work country", "USA"}}}},
       }) {
    const Rows rows = ReadAll(ReadFixture(c.file));
    // Checked before the loop, since ValuesOf throws for a row that is not there. The extra row is
    // the header, hence i + 1 below.
    ASSERT_EQ(rows.size(), c.contacts.size() + 1) << c.file;
    for (std::size_t i = 0; i < c.contacts.size(); ++i)
      EXPECT_EQ(ValuesOf(rows, i + 1), c.contacts[i]) << c.file;
  }
}

// Through the data sources: a .vcf file read by its content and by its
// extension, read again for each merge pass, its columns filling fields.
TEST(VCardReader, IsTheDataOfAMerge) {
  EXPECT_EQ(DataFormatOf(DataFileAt(Fixture("vcards") / "contacts.vcf")()), TDataFormat::VCard);
  // The text of block n comes out as texts[n - 1]: block 1 holds the name and block 2 the three
  // cities.
  TBlocks blocks;
  blocks[1].Text.assign("{Name}");
  blocks[2].Text.assign("{Home city}/{Work city}/{City}");
  TMergeData data(DataFileAt(Fixture("vcards") / "contacts.vcf"), blocks);
  // No format was passed in, so this is the one the data itself settled.
  EXPECT_EQ(data.options().format, TDataFormat::VCard);
  // Eight columns about the person and three address groups of seven: plain, Home and Work. The
  // file has addresses of both types, so there are 29 columns.
  EXPECT_EQ(data.columns().size(), 8u + 7u * 3u);
  ASSERT_TRUE(data.checkRows(10));
  EXPECT_EQ(data.rowCount(), 4u);
  std::vector<std::string> merged;
  // Rows count from 1, the header not included, and 0 does double duty: passed in, it asks for the
  // first good row; returned, it says that there are no more.
  for (std::size_t row = data.nextGoodRow(0); row != 0; row = data.nextGoodRow(row)) {
    const TMailMerge::TResult envelope = data.output(row);
    merged.push_back(envelope.texts[0] + " " + envelope.texts[1]);
  }
  // The slashes stay where a city is empty, which shows what each contact has. "Tula//Tula" has a
  // home address and no work one, "/Kursk/Kursk" the reverse, and "//Omsk" only an address without
  // a type.
  EXPECT_EQ(merged, (std::vector<std::string>{"Anna Smirnova Tula//Tula", "Boris Orlov /Kursk/Kursk",
                                              "Vera Lebedeva //Omsk", "Grigory Sokolov Perm/Perm/Perm"}));
}

TEST(VCardReader, RefusesALineLongerThanItsLimitWithoutReadingIt) {
  TGenerated data{"BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:",
                  "\r\n xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", std::size_t{100} << 20};
  try {
    // Made inside the try because the constructor already reads the data for its columns and may
    // be what throws.
    TVCardReader reader([&data] { return data.source(); });
    std::vector<std::string> fields;
    while (reader.next(fields)) {
    }
    ADD_FAILURE() << "a 100 MB line read";
  } catch (const EDataError& e) {
    // The line named is the one where the property starts, not the fold at which the limit was
    // passed.
    EXPECT_STREQ(e.what(), "line 3: a property longer than 8 MiB");
  }
  // Both reads, the columns' and the rows', stop at the limit.
  EXPECT_LT(*data.given, std::size_t{20} << 20) << "of 100 MiB";

  // Unfolding reads each byte once, however many folds a line has.
  TGenerated colonless{"BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE", "\r\n x", TVCardLines::MaxLength * 2};
  // Four bytes in the file give one byte of the unfolded line, so twice MaxLength in the file
  // unfolds to about half of MaxLength. The line is therefore within the limit, and the fault
  // reported is the missing colon, not the length.
  try {
    TVCardReader reader([&colonless] { return colonless.source(); });
    std::vector<std::string> fields;
    while (reader.next(fields)) {
    }
    ADD_FAILURE() << "a line without a colon read";
  } catch (const EDataError& e) {
    EXPECT_STREQ(e.what(), "line 3: a line that is no property (no \":\" after a name)");
  }

  // A photo of a real export's size is no fault.
  std::string photo = Card("3.0", "FN:Ann\r\n");
  // Put in front of FN, so the name is found only if the reader gets past the photo. Its 3 MiB
  // stand on one line without folds, well under the limit of 8 MiB.
  photo.insert(photo.find("FN:"), "PHOTO;ENCODING=b:" + std::string(3 << 20, 'Q') + "\r\n");
  EXPECT_EQ(OnlyContact(photo), (Values{{"Name", "Ann"}}));
}

// A contact is read with the bytes up to it, however long the file.
TEST(VCardReader, StreamsItsContacts) {
  const std::string contact = Card("3.0", "FN:Ann\r\nADR;TYPE=home:;;Elm 1;Oslo;;;\r\n");
  // The total is a whole number of cards, so the data ends with an END:VCARD. At 76 bytes a card
  // it is 7.6 million bytes, far more than the 64 KiB allowed below before the first contact.
  TGenerated data{"", contact, contact.size() * 100000};
  std::size_t opened = 0;
  TVCardReader reader([&] {
    // Setting the count back to 0 at each opening makes it tell what the latest source gave. After
    // construction that is the source for the rows, without the bytes read for the columns.
    ++opened;
    *data.given = 0;
    return data.source();
  });
  EXPECT_EQ(opened, 2u) << "one read for the columns, one for the rows";
  EXPECT_EQ(*data.given, 0u) << "the rows' read starts with the first row";
  std::vector<std::string> fields;
  // The first row is the header, taken here so that the loop below counts contacts alone.
  ASSERT_TRUE(reader.next(fields));
  // Eight columns about the person, then the plain and the Home address; no card has a work
  // address.
  EXPECT_EQ(fields.size(), 8u + 7u * 2u);
  std::size_t rows = 0;
  while (reader.next(fields)) {
    // The bound is tested at the first contact, where reading ahead would show: the bytes given
    // may exceed the one card by what is buffered, but not grow with the file.
    if (++rows == 1) {
      EXPECT_LE(*data.given, 64u * 1024u);
    }
    ASSERT_EQ(fields[0], "Ann");
    // The home city: the person takes fields 0 to 7, the plain address 8 to 14, and the Home group
    // starts at 15 with street, extended address, PO box and city. Stopping at the first wrong row
    // avoids up to 100000 failures of the same kind.
    ASSERT_EQ(fields[18], "Oslo");
  }
  EXPECT_EQ(rows, 100000u);
  // The source for the rows was read to its end, and once: no second pass was needed after the
  // columns were known.
  EXPECT_EQ(*data.given, data.total);
}

}  // namespace
