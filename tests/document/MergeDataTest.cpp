// The one merge run that the window and the command line share: what it
// checks, what it lists, and what it does when the data changes between its
// check and its output.

#include "MergeData.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <memory>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

TBlocks NameTemplate() {
  TBlocks blocks;
  blocks[1].Text.assign("{Name}");
  blocks[2].Text.assign("fixed");
  return blocks;
}

// Data whose reads, one after another, find `reads` in turn (the last for
// every read after it).
TDataOpener Reads(std::vector<std::string> reads) {
  auto all = std::make_shared<std::vector<std::string>>(std::move(reads));
  auto next = std::make_shared<std::size_t>(0);
  return [all, next] {
    const std::size_t at = std::min(*next, all->size() - 1);
    ++*next;
    return DataHeldInMemory((*all)[at])();
  };
}

std::vector<std::size_t> GoodRows(const TMergeData& data) {
  std::vector<std::size_t> rows;
  for (std::size_t row = data.nextGoodRow(0); row != 0; row = data.nextGoodRow(row)) rows.push_back(row);
  return rows;
}

TEST(MergeData, ChecksOnlyTheRangeAndPutsOutItsGoodRowsInOrder) {
  const std::string csv = "Name\nAnn\n\"Bad\nrow\"\nBob\nCy\n\"Also\nbad\"\nDee\n";
  struct Case {
    const char* range;
    std::vector<std::size_t> good;
    std::size_t bad;
  };
  for (const Case& c : {Case{"1-", {1, 3, 4, 6}, 2}, Case{"3-4", {3, 4}, 0}, Case{"2-5", {3, 4}, 2},
                        Case{"6", {6}, 0}, Case{"9-", {}, 0}}) {
    TMergeData data(DataHeldInMemory(csv), NameTemplate(), {}, RowRangeNamed(c.range));
    while (!data.checkRows(1)) {
    }
    EXPECT_EQ(GoodRows(data), c.good) << c.range;
    EXPECT_EQ(data.goodRowCount(), c.good.size()) << c.range;
    EXPECT_EQ(data.badRowCount(), c.bad) << c.range;
  }
  TMergeData data(DataHeldInMemory(csv), NameTemplate());
  data.checkRows(100);
  std::vector<std::string> names;
  for (std::size_t row : GoodRows(data)) names.emplace_back(data.output(row).blocks[1].Text.view());
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob", "Cy", "Dee"}));
}

TEST(MergeData, ListsAThousandFaultsAndCountsTheRest) {
  std::string csv = "Name\n";
  for (int i = 0; i < 1005; ++i) csv += "\"two\nlines\"\n";
  csv += "Fine\n";
  TMergeData data(DataHeldInMemory(csv), NameTemplate());
  data.checkRows(5000);
  ASSERT_TRUE(data.checked());
  EXPECT_EQ(data.faults().size(), TMergeData::MaxListedFaults);
  EXPECT_EQ(data.faultCount(), 1005u);
  EXPECT_EQ(data.faults().front().rfind("row 1, column \"Name\", block 1: ", 0), 0u) << data.faults().front();
  EXPECT_EQ(GoodRows(data), std::vector<std::size_t>{1006});
}

// Where each row's document is stored, a name Windows-1251 cannot hold
// leaves out that document alone: the row is still good to draw.
TEST(MergeData, RowsADocumentCannotHoldAreListedApartWhereDocumentsAreStored) {
  const std::string csv = "Name\nAnn\nZo\xC3\xAB\n\"Two\nlines\"\n\xCE\x96\xCF\x89\xCE\xAE\n";
  for (const bool stores : {false, true}) {
    SCOPED_TRACE(stores);
    TMergeData data(DataHeldInMemory(csv), NameTemplate(), {}, {}, stores);
    data.checkRows(100);
    EXPECT_EQ(GoodRows(data), (std::vector<std::size_t>{1, 2, 4}));
    EXPECT_EQ(data.faultCount(), 1u);
    EXPECT_EQ(data.storeFaultCount(), stores ? 2u : 0u);
    EXPECT_EQ(data.canStore(2), !stores);
    EXPECT_TRUE(data.canStore(1));
    EXPECT_EQ(data.storableRowCount(), stores ? 1u : 3u);
    if (stores) {
      EXPECT_EQ(
          data.storeFaults().back(),
          "row 4, column \"Name\", block 1: the text cannot hold \"\xCE\x96\" (U+0396) in Windows-1251");
    }
    EXPECT_EQ(data.output(4).texts[0], "\xCE\x96\xCF\x89\xCE\xAE");
  }
  // A row whose document could be stored when it was checked must still be.
  TMergeData changed(Reads({csv, csv, "Name\nZo\xC3\xAB\n"}), NameTemplate(), {}, {}, true);
  changed.checkRows(100);
  EXPECT_THROW(changed.output(1), EMergeError);
}

// A file edited while a merge runs: a row that no longer merges is an error
// naming it, never an envelope with "{Name}" on it.
TEST(MergeData, DataThatChangedSinceItWasCheckedIsAnErrorNamingTheRow) {
  const std::string checked = "Name\nAnn\nBob\n";
  {
    TMergeData data(Reads({checked, checked, "Name\nAnn\n\"B\nob\"\n"}), NameTemplate());
    data.checkRows(10);
    EXPECT_EQ(std::string(data.output(1).blocks[1].Text.view()), "Ann");
    try {
      data.output(2);
      FAIL() << "a changed row was put out";
    } catch (const EMergeError& e) {
      EXPECT_EQ(
          std::string(e.what()).rfind("the data changed since it was checked: row 2, column \"Name\"", 0), 0u)
          << e.what();
    }
  }
  {
    TMergeData data(Reads({checked, checked, "Name\nAnn\n"}), NameTemplate());
    data.checkRows(10);
    EXPECT_THROW(data.output(2), EDataError);
  }
  {
    TMergeData data(Reads({checked, checked, "Title\nAnn\nBob\n"}), NameTemplate());
    data.checkRows(10);
    EXPECT_THROW(data.output(1), EDataError);
  }
}

#ifndef _WIN32
// Data from a pipe, as a shell's "<(...)" gives it, reads once only: every
// read of the merge, its check and its output, finds what the first found,
// whatever the kind of data.
TEST(MergeData, DataFromAPipeIsReadOnceForEveryRead) {
  struct Case {
    const char* kind;
    std::string data;
  };
  for (const Case& c : {Case{"CSV", "Name;City\nAnn;Omsk\nBob;Tver\n"},
                        Case{"vCard", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n"
                                      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bob\r\nEND:VCARD\r\n"}}) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Small enough for the pipe to hold whole, and the writer gone after.
    ASSERT_EQ(write(ends[1], c.data.data(), c.data.size()), static_cast<ssize_t>(c.data.size()));
    close(ends[1]);
    std::vector<std::string> names;
    try {
      TMergeData data(DataFileAt("/dev/fd/" + std::to_string(ends[0])), NameTemplate());
      data.checkRows(10);
      for (std::size_t row : GoodRows(data)) names.emplace_back(data.output(row).blocks[1].Text.view());
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.kind << ": " << e.what();
    }
    close(ends[0]);
    EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bob"})) << c.kind;
  }
}
#endif

// The first read settles how the data is read: a later read whose start
// alone would pass for UTF-8 is still read as the Windows-1251 it was.
TEST(MergeData, TheFirstReadSettlesTheEncoding) {
  std::string rows;
  for (int i = 0; i < 2000; ++i) rows += "Ann;" + std::string(31, 'x') + "\n";
  const std::string first = "Name;City\n\xC8\xE2\xE0\xED;X\n" + rows;
  const std::string later = "Name;City\n" + rows + "\xC8\xE2\xE0\xED;X\n";
  TMergeData data(Reads({first, first, later}), NameTemplate());
  data.checkRows(5000);
  ASSERT_EQ(data.goodRowCount(), 2001u);
  EXPECT_EQ(std::string(data.output(2001).blocks[1].Text.view()), "\xC8\xE2\xE0\xED");
}

}  // namespace
