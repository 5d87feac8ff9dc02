#pragma once
// Numbers as a spreadsheet shows them under a number format ("00000",
// "#,##0.00", "0%", "0.00E+00", "dd.mm.yyyy hh:mm", "[h]:mm", sections for
// negative numbers and zero, literal text, [Red] and [$€-407]). A date is a
// serial day count shown through its format. What this renderer cannot
// draw (fractions, conditions, other calendars, names of days and months
// in languages other than English) falls back to General, or for a date to
// its ISO form, so no cell is ever shown wrong, only plainer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// A General cell's text: the shortest that reads back as `value`, of at
// most 15 significant digits ("1234", "0.1", "1.5E+20").
std::string GeneralNumber(double value);

// "2024-03-05", "14:30:00", or "2024-03-05 14:30:00", from a serial day
// count of the 1900 date system (or the 1904 one).
std::string IsoDate(double serial, bool date1904);

class TNumberFormat {
 public:
  TNumberFormat() = default;  // General
  // General, too, for a code longer than MaxCodeLength.
  explicit TNumberFormat(std::string_view code);
  static constexpr std::size_t MaxCodeLength = 1024;

  // Formats under which a number is a date or a time.
  bool isDate() const { return date_; }
  // Shows every number as General does.
  bool isGeneral() const;
  std::string show(double value, bool date1904 = false) const;

  // The format of one of the numbers every workbook knows without naming
  // them; General for one this program does not know. The short date
  // (14, 22) and the locale's dates are ISO, as the reader's locale is not
  // the writer's.
  static TNumberFormat BuiltIn(std::uint32_t id);

  struct TToken {
    // Parts of numbers up to Text, of dates and times from Year on.
    // clang-format off
    enum TKind : std::uint8_t {
      Literal, Digit, Point, Comma, Percent, Exponent, General, Text,
      Year, Month, Day, Hour, Minute, Second, Fraction, AmPm, ElapsedHours, ElapsedMinutes, ElapsedSeconds
    };
    // clang-format on
    TKind kind = Literal;
    char mark = 0;  // Digit: 0 # ?; Exponent: + -; AmPm: A or a
    int width = 0;  // letters of a date part, digits of a fraction of a second
    std::string text;
  };
  struct TSection {
    enum TKind : std::uint8_t { General, Number, Date, Literal, Unsupported } kind = General;
    std::vector<TToken> tokens;
    bool dateLike = false;  // an unsupported section that shows a date
  };

 private:
  std::vector<TSection> sections_;
  bool date_ = false;
};

}  // namespace tovrell
