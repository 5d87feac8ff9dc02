/*
 * Feeds CSV text from memory to a reader and compares the records it yields, as UTF-8 fields, with
 * expected lists. The reader is pulled one record at a time until it reports the end, and the two
 * helpers wrap that loop for the table tests. Further tests cover options that override detection,
 * errors that carry a line number, and input long enough to be read in several pieces.
 */
#include "CsvReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tovrell;

namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(TCsvReader& reader) {
  Records records;
  std::vector<std::string> fields;
  while (reader.next(fields)) records.push_back(fields);
  // The header row is a record like the rest, and an input without records gives an empty list.
  return records;
}

Records ReadAll(const std::string& data, TCsvOptions options = {}) {
  TCsvReader reader(CsvSourceOf(data), options);
  return ReadAll(reader);
}

TEST(CsvReader, ReadsWhatSpreadsheetsWrite) {
  struct Case {
    const char* name;
    std::string data;
    Records records;
  };
  for (const Case& c : {
           Case{"plain", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
           Case{"no trailing newline", "a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
           Case{"CR LF", "a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
           Case{"quoted separator", "a,b\n\"x,y\",2\n", {{"a", "b"}, {"x,y", "2"}}},
           Case{"doubled quote", "a\n\"say \"\"hi\"\"\"\n", {{"a"}, {"say \"hi\""}}},
           Case{"line breaks in a field",
                "a,b\n\"one\r\ntwo\nthree\",2\n",
                {{"a", "b"}, {"one\r\ntwo\nthree", "2"}}},
           Case{"empty fields", "a,b,c\n,,\n\"\",x,\n", {{"a", "b", "c"}, {"", "", ""}, {"", "x", ""}}},
           Case{"ragged rows kept as they are",
                "a,b,c\n1\n1,2,3,4\n",
                {{"a", "b", "c"}, {"1"}, {"1", "2", "3", "4"}}},
           Case{"blank lines are no records", "a\n\n1\r\n\r\n2\n\n", {{"a"}, {"1"}, {"2"}}},
           Case{"semicolons detected", "a;b;c\n1;2,5;3\n", {{"a", "b", "c"}, {"1", "2,5", "3"}}},
           Case{"tabs detected", "a\tb\n1\t2,3\n", {{"a", "b"}, {"1", "2,3"}}},
           Case{"a separator in a quoted header counts not",
                "\"a;b;c\",d\n1,2\n",
                {{"a;b;c", "d"}, {"1", "2"}}},
           Case{"byte-order mark", "\xEF\xBB\xBFName\n\xD0\x98\xD0\xB2\n", {{"Name"}, {"\xD0\x98\xD0\xB2"}}},
           Case{"Windows-1251 detected",
                "Name\n\xC8\xE2\xE0\xED\n",
                {{"Name"}, {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"}}},
           Case{"empty data", "", {}},
       }) {
    EXPECT_EQ(ReadAll(c.data), c.records) << c.name;
  }
}

// Detection would take D0 99 for one UTF-8 letter. With Windows-1251 given, D0 and 99 are two
// characters, which come out as the five bytes expected here.
TEST(CsvReader, GivenSeparatorAndEncodingWin) {
  EXPECT_EQ(ReadAll("a;b,c\n", {',', TCsvEncoding::Detect}), (Records{{"a;b", "c"}}));
  // Valid UTF-8 read as Windows-1251 on request: each byte is one character.
  EXPECT_EQ(ReadAll("\xD0\x99\n", {0, TCsvEncoding::Windows1251}), (Records{{"\xD0\xA0\xE2\x84\xA2"}}));
  EXPECT_EQ(CsvEncodingNamed("CP1251"), TCsvEncoding::Windows1251);
  EXPECT_EQ(CsvEncodingNamed("UTF-8"), TCsvEncoding::Utf8);
  // An unknown name throws and does not fall back to detection.
  EXPECT_THROW(CsvEncodingNamed("latin1"), ECsvError);
}

TEST(CsvReader, RefusesWhatItCannotRead) {
  struct Case {
    std::string data;
    TCsvEncoding encoding;
    const char* message;
  };
  for (const Case& c : {
           Case{"a\n\"open\n\n", TCsvEncoding::Detect, "line 2: a quoted field is never closed"},
           Case{"a\n1\n\xC8\n", TCsvEncoding::Utf8, "line 3: the data is not UTF-8"},
       }) {
    // The reader is built outside the try block, so the expected error has to come from reading
    // and not from construction.
    TCsvReader reader(CsvSourceOf(c.data), {0, c.encoding});
    try {
      ReadAll(reader);
      // Reached only if nothing was thrown; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const ECsvError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with(c.message)) << e.what();
    }
  }
}

// A file larger than what the reader takes in at once: records cross its
// chunks, and the line numbers keep counting.
TEST(CsvReader, RecordsCrossChunksOfTheFile) {
  std::string data = "n,text\n";
  // The quoted line break makes each record two lines long, and the whole text comes to nearly
  // 500,000 bytes.
  for (int i = 1; i <= 20000; ++i)
    data += std::to_string(i) + ",\"line " + std::to_string(i) + "\nsecond\"\n";
  TCsvReader reader(CsvSourceOf(data), {});
  std::vector<std::string> fields;
  ASSERT_TRUE(reader.next(fields));
  for (int i = 1; i <= 20000; ++i) {
    ASSERT_TRUE(reader.next(fields));
    ASSERT_EQ(fields,
              (std::vector<std::string>{std::to_string(i), "line " + std::to_string(i) + "\nsecond"}));
    ASSERT_EQ(reader.recordLine(), static_cast<std::size_t>(2 * i));
  }
  EXPECT_FALSE(reader.next(fields));
}

}  // namespace
