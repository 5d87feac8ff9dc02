// Numbers as a spreadsheet shows them under their cells' number formats:
// digits and rounding, sections, literal text, dates and times, and the
// plainer forms for what the renderer does not draw.

#include "NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>

using namespace tovrell;

namespace {

// One value, the format code it is shown under, and the exact text expected, in which padding
// spaces count.
struct Case {
  double value;
  const char* code;
  const char* shown;
};

// Builds a new format for each case, so nothing carries over from one to the next. The flag picks
// the day that serial 0 stands for: the 1900 system unless a test asks for 1904.
void ExpectShown(std::initializer_list<Case> cases, bool date1904 = false) {
  for (const Case& c : cases)
    EXPECT_EQ(TNumberFormat(c.code).show(c.value, date1904), c.shown) << c.value << " under " << c.code;
}

TEST(NumberFormat, GeneralIsTheShortestTextThatReadsBackToFifteenDigits) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double and
  // reads "0.3". A whole number of sixteen digits no longer fits and turns to exponent form with
  // its last digit rounded, and minus zero loses its sign.
  for (const auto& [value, shown] : std::initializer_list<std::pair<double, const char*>>{
           {0, "0"},
           {-0.0, "0"},
           {42, "42"},
           {-7, "-7"},
           {1234.5, "1234.5"},
           {0.1, "0.1"},
           {0.1 + 0.2, "0.3"},
           {1.0 / 3, "0.333333333333333"},
           {2.0 / 3, "0.666666666666667"},
           {123456789012345, "123456789012345"},
           {1234567890123456, "1.23456789012346E+15"},
           {1e20, "1E+20"},
           {-2.5e-10, "-2.5E-10"},
           {0.000001, "0.000001"},
           {1e-9, "0.000000001"},
       })
    EXPECT_EQ(GeneralNumber(value), shown) << value;
  // General may also stand inside a longer code, after literal text.
  ExpectShown({{1234.5, "General", "1234.5"}, {3, "\"No. \"General", "No. 3"}, {12, "@", "12"}});
}

// Halves round away from zero: 0.125 gives 0.13 and -2.5 gives -3, where rounding to even would
// give 0.12 and -2. For a digit that is not there, 0 writes a zero, # nothing and ? a space. Each
// comma after the last digit place divides by a thousand, so 1234567 under "0," is 1234.567 and
// shows 1235. Digits beyond the places given are not cut off: they go in at the leftmost place.
TEST(NumberFormat, DigitsRoundingAndSeparators) {
  ExpectShown({
      {1234, "00000", "01234"},
      {123456, "00000", "123456"},
      {0, "00000", "00000"},
      {7, "#", "7"},
      {0, "#", ""},
      {0, "0", "0"},
      {0.5, "#.00", ".50"},
      {1.005, "0.00", "1.01"},  // as the 15 digits read, not the binary value
      {2.675, "0.00", "2.68"},
      {0.125, "0.00", "0.13"},
      {-2.5, "0", "-3"},
      {9.995, "0.00", "10.00"},
      {1, "0.##", "1."},
      {1.5, "0.0#", "1.5"},
      {1.25, "0.0#", "1.25"},
      {1.5, "0.0?", "1.5 "},
      {5, "???", "  5"},
      {1234567.891, "#,##0.00", "1,234,567.89"},
      {999, "#,##0", "999"},
      {1000, "#,##0", "1,000"},
      {-1234567, "#,##0", "-1,234,567"},
      {1234567, "0,", "1235"},
      {1234567890, "0.0,,", "1234.6"},
      {1234567, "#,##0,", "1,235"},
      {5551234, "(###) ###-####", "() 555-1234"},
      {4155551234, "(###) ###-####", "(415) 555-1234"},
      {123456789, "000-00-0000", "123-45-6789"},
  });
}

// Sections are for positive, negative and zero values in that order, and a negative section gets
// the value without its sign: -5 shows (5.00) only because the code writes the brackets. Rounding
// may carry into the exponent, as 9.999 becomes 10.00 and then 1.00E+01. Three places before the
// point keep the exponent a multiple of three, so 12345 is 12.3E+3. An underscore leaves one space
// for the character after it, while a star and its fill character leave nothing.
TEST(NumberFormat, PercentExponentSectionsAndLiterals) {
  ExpectShown({
      {0.125, "0%", "13%"},
      {0.12345, "0.00%", "12.35%"},
      {1.5, "0%", "150%"},
      {12345, "0.00E+00", "1.23E+04"},
      {0.00012345, "0.00E+00", "1.23E-04"},
      {9.999, "0.00E+00", "1.00E+01"},
      {0, "0.00E+00", "0.00E+00"},
      {12345, "0.0E-0", "1.2E4"},
      {12345, "##0.0E+0", "12.3E+3"},
      {0.001, "##0.0E+0", "1.0E-3"},
      {1234, "0.00;(0.00)", "1234.00"},
      {-5, "0.00;(0.00)", "(5.00)"},
      {0, "0;-0;\"zero\"", "zero"},
      {-3, "0;-0;\"zero\"", "-3"},
      {3, "0;-0;\"zero\"", "3"},
      {-3, "0;\"minus\"", "minus"},
      {7, "\"No. \"0", "No. 7"},
      {7, "0\\ \\k\\g", "7 kg"},
      {7, "0 \"\xD1\x88\xD1\x82.\"", "7 \xD1\x88\xD1\x82."},  // "шт."
      {1234, "[$\xE2\x82\xAC-407] #,##0.00", "\xE2\x82\xAC 1,234.00"},
      {1234, "[$-409]#,##0", "1,234"},
      {1234, "#,##0_);[Red](#,##0)", "1,234 "},
      {-1234, "#,##0_);[Red](#,##0)", "(1,234)"},
      {1234, "_(* #,##0_)", " 1,234 "},
  });
}

// The whole part of a value counts days and the fraction is the time of day: 0.604166... times 24
// is 14.5 hours, hence 14:30. Brackets let a unit run past its usual limit, so 1.5 days are 36
// hours or 2160 minutes. The same letters mean months or minutes by their neighbours: mm is
// minutes beside hours or seconds.
TEST(NumberFormat, DatesAndTimes) {
  // 45356 is 5 March 2024 (a Tuesday); .604166... is 14:30.
  ExpectShown({
      {45356, "dd.mm.yyyy", "05.03.2024"},
      {45356, "d/m/yy", "5/3/24"},
      {45356, "yyyy-mm-dd", "2024-03-05"},
      {45356, "mmm d, yyyy", "Mar 5, 2024"},
      {45356, "dddd, d mmmm yyyy", "Tuesday, 5 March 2024"},
      {45356, "ddd mmmmm", "Tue M"},
      {45356.604166666664, "hh:mm", "14:30"},
      {45356.604166666664, "h:mm AM/PM", "2:30 PM"},
      {45356.604166666664, "h:mm a/p", "2:30 p"},
      {0.0416666666666667, "h AM/PM", "1 AM"},
      {0.5, "h AM/PM", "12 PM"},
      {0, "h AM/PM", "12 AM"},
      {45356.75, "yyyy-mm-dd hh:mm:ss", "2024-03-05 18:00:00"},
      {45356.75, "mm:ss", "00:00"},
      {0.0215277777777778, "m:ss", "31:00"},  // m before seconds is minutes
      {0.99999999, "hh:mm:ss", "00:00:00"},   // rounds into the next day
      {0.5000057870370370, "hh:mm:ss.00", "12:00:00.50"},
      {1.5, "[h]:mm", "36:00"},
      {1.5, "[mm]", "2160"},
      {0.0006944444444444, "[ss]", "60"},
      {1, "yyyy-mm-dd", "1900-01-01"},
      {59, "yyyy-mm-dd", "1900-02-28"},
      {60, "yyyy-mm-dd", "1900-02-29"},  // the 1900 system's day that never was
      {61, "yyyy-mm-dd ddd", "1900-03-01 Thu"},
      {0, "yyyy-mm-dd", "1900-01-00"},
      {2958465, "yyyy-mm-dd", "9999-12-31"},
      {2958466, "yyyy-mm-dd", "2958466"},  // past the last day: a number
      {-1, "yyyy-mm-dd", "-1"},
  });
  // Serial 43894 here is the day that 45356 is in the 1900 system; the two counts lie 1462 days
  // apart.
  ExpectShown({{0, "yyyy-mm-dd dddd", "1904-01-01 Friday"}, {43894, "d mmm yyyy", "5 Mar 2024"}}, true);
}

// The plainer form depends on what the code asks for: a date code falls back to the ISO date, with
// the time where there is one, and a number code to the plain number. Infinities and NaN show
// #NUM! under either kind.
TEST(NumberFormat, WhatItCannotDrawIsShownPlainer) {
  ExpectShown({
      {0.5, "# ?/?", "0.5"},
      {45356.5, "[>100]0", "45356.5"},
      {45356, "[DBNum1]0", "45356"},
      {45356, "[$-419]d mmmm yyyy", "2024-03-05"},  // names of another language
      {45356, "[$-419]dd.mm.yyyy", "05.03.2024"},   // no names: drawn as written
      {45356.25, "[$-F800]dddd, mmmm dd, yyyy", "2024-03-05 06:00:00"},
      {0.25, "[$-F400]h:mm:ss AM/PM", "06:00:00"},
      {45356, "B2yyyy", "2024-03-05"},
      {12, "0 yyyy", "1900-01-12"},
      // Numbers no spreadsheet works out, which only a file's bytes hold.
      {std::numeric_limits<double>::infinity(), "0.00", "#NUM!"},
      {-std::numeric_limits<double>::infinity(), "dd.mm.yyyy", "#NUM!"},
      {std::numeric_limits<double>::quiet_NaN(), "#,##0", "#NUM!"},
  });
  // A whole value gives the date alone, a fraction adds the time, and a value below 1 gives the
  // time alone: 0.75 of a day is 18:00:00.
  EXPECT_EQ(IsoDate(45356, false), "2024-03-05");
  EXPECT_EQ(IsoDate(45356.5, false), "2024-03-05 12:00:00");
  EXPECT_EQ(IsoDate(0.75, false), "18:00:00");
  EXPECT_EQ(IsoDate(43894, true), "2024-03-05");
}

TEST(NumberFormat, BuiltInFormatsByTheirNumbers) {
  struct BuiltIn {
    std::uint32_t id;
    double value;
    const char* shown;
  };
  // These formats are found by number, with no code given. Number 14 comes out as an ISO date
  // while 15 to 17 keep their own patterns, and 7 falls back to the plain number.
  for (const BuiltIn& c : {BuiltIn{0, 1234.5, "1234.5"},
                           BuiltIn{1, 1234.5, "1235"},
                           BuiltIn{2, 1234.5, "1234.50"},
                           BuiltIn{3, 1234.5, "1,235"},
                           BuiltIn{4, 1234.5, "1,234.50"},
                           BuiltIn{9, 0.5, "50%"},
                           BuiltIn{10, 0.5, "50.00%"},
                           BuiltIn{11, 1234.5, "1.23E+03"},
                           BuiltIn{14, 45356, "2024-03-05"},
                           BuiltIn{15, 45356, "5-Mar-24"},
                           BuiltIn{16, 45356, "5-Mar"},
                           BuiltIn{17, 45356, "Mar-24"},
                           BuiltIn{18, 0.604166666666667, "2:30 PM"},
                           BuiltIn{20, 0.604166666666667, "14:30"},
                           BuiltIn{21, 0.604166666666667, "14:30:00"},
                           BuiltIn{22, 45356.604166666664, "2024-03-05 14:30"},
                           BuiltIn{37, -1234, "(1,234)"},
                           BuiltIn{46, 1.5, "36:00:00"},
                           BuiltIn{48, 12345, "12.3E+3"},
                           BuiltIn{49, 12, "12"},
                           BuiltIn{31, 45356, "2024-03-05"},
                           BuiltIn{7, 12.5, "12.5"}}) {
    EXPECT_EQ(TNumberFormat::BuiltIn(c.id).show(c.value), c.shown) << "format " << c.id;
  }
  // Number 31 counts as a date as well, in line with the ISO date it shows above.
  EXPECT_TRUE(TNumberFormat::BuiltIn(14).isDate());
  EXPECT_TRUE(TNumberFormat::BuiltIn(31).isDate());
  EXPECT_FALSE(TNumberFormat::BuiltIn(2).isDate());
}

}  // namespace
