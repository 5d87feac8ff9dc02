/*
 * Turns a spreadsheet's serial day number into text, either by the tokens of a number format or as
 * an ISO date. Both ways first round the serial in TMoment and then take the calendar day from
 * DateOf, so that a time rounded up to midnight also moves the date on. DateOf knows the two day
 * counts, from 1900 and from 1904, and leaves the calendar arithmetic to DaysFromCivil and
 * CivilFromDays. The serial must not be negative, as the split and the weekday index rest on
 * remainders.
 */
#include "NumberFormatParts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace tovrell {

namespace {

constexpr const char* MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
constexpr const char* DayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                    "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last in the year. 1970-01-01 becomes
  // year 1969 with era 4, year of era 369 and day of year 306, so doe is 135080, and 4 * 146097 +
  // 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct TDate {
  std::int64_t year = 1900;
  unsigned month = 1, day = 0;
};

TDate CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months run from 0 for March to 11 for February, so 10 is January, and the year goes up by one
  // for those last two.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, doy - (153 * mp + 2) / 5 + 1};
}

// The day of serial day `day`. The 1900 system counts from 1900-01-01 as
// day 1, and holds a 29 February 1900 that never was (day 60), as the first
// spreadsheets did; day 0 is shown as 1900-01-00.
TDate DateOf(std::int64_t day, bool date1904) {
  if (date1904) return CivilFromDays(DaysFromCivil(1904, 1, 1) + day);
  if (day == 0) return {};
  if (day == 60) return {1900, 2, 29};
  // Day 59 is 28 February counted from 31 December, and day 61 is 1 March counted from 30
  // December, the earlier base making up for day 60.
  return CivilFromDays(DaysFromCivil(1899, 12, day < 60 ? 31 : 30) + day);
}

// A serial date and time rounded to `places` decimals of a second.
struct TMoment {
  std::int64_t day = 0, seconds = 0, fraction = 0, units = 1;
  TMoment(double serial, int places) {
    for (int i = 0; i < places; ++i) units *= 10;
    const std::int64_t perDay = 86400 * units;
    // Rounded once as a whole, then split, so a carry runs through. With no decimals 1.999999 is
    // 172800 seconds, which is day 2 at 00:00:00 and not day 1 at 23:59:60.
    const auto total = static_cast<std::int64_t>(std::llround(serial * static_cast<double>(perDay)));
    day = total / perDay;
    seconds = total % perDay / units;
    fraction = total % units;
  }
  std::int64_t totalSeconds() const { return day * 86400 + seconds; }
};

std::string Padded(std::int64_t n, int width) {
  std::string s = std::to_string(n);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), '0');
  return s;
}

}  // namespace

namespace number_format {

std::string ShowDate(const TSection& section, double serial, bool date1904) {
  int places = 0;
  bool twelveHours = false;
  // A pass ahead, as an AM/PM mark changes hours that stand before it and the rounding needs the
  // longest fraction.
  for (const TToken& t : section.tokens) {
    if (t.kind == TToken::Fraction) places = std::max(places, t.width);
    if (t.kind == TToken::AmPm) twelveHours = true;
  }
  const TMoment moment(serial, places);
  const TDate date = DateOf(moment.day, date1904);
  const std::int64_t hour = moment.seconds / 3600, minute = moment.seconds / 60 % 60,
                     second = moment.seconds % 60;
  // Index 0 is Sunday. Serial 61, 1 March 1900, gives 67 % 7 = 4, Thursday; in the 1904 system day
  // 0 gives 5, Friday.
  const std::int64_t weekday = (moment.day + (date1904 ? 5 : 6)) % 7;
  std::string out;
  for (const TToken& t : section.tokens) {
    switch (t.kind) {
      case TToken::Literal: out += t.text; break;
      case TToken::Point: out += '.'; break;
      case TToken::Comma: out += ','; break;
      case TToken::Year: out += t.width <= 2 ? Padded(date.year % 100, 2) : Padded(date.year, 4); break;
      case TToken::Month:
        if (t.width <= 2)
          out += Padded(date.month, t.width);
        else if (t.width == 3)
          out += std::string_view(MonthNames[date.month - 1]).substr(0, 3);
        else if (t.width == 4)
          out += MonthNames[date.month - 1];
        else
          out += MonthNames[date.month - 1][0];
        break;
      case TToken::Day:
        if (t.width <= 2)
          out += Padded(date.day, t.width);
        else
          out += t.width == 3 ? std::string_view(DayNames[weekday]).substr(0, 3) : DayNames[weekday];
        break;
      case TToken::Hour: {
        const std::int64_t h = twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        out += Padded(h, std::min(t.width, 2));
        break;
      }
      case TToken::Minute: out += Padded(minute, std::min(t.width, 2)); break;
      case TToken::Second: out += Padded(second, std::min(t.width, 2)); break;
      case TToken::Fraction:
        // The fraction is padded first to keep its leading zeros: 45 of 1000 is 045, and a token
        // of width 2 shows .04.
        out += "." + Padded(moment.fraction, places).substr(0, static_cast<std::size_t>(t.width));
        break;
      // Elapsed counts include the days: serial 1.5 is 129600 seconds, 36 hours or 2160 minutes.
      case TToken::ElapsedHours: out += Padded(moment.totalSeconds() / 3600, t.width); break;
      case TToken::ElapsedMinutes: out += Padded(moment.totalSeconds() / 60, t.width); break;
      case TToken::ElapsedSeconds: out += Padded(moment.totalSeconds(), t.width); break;
      case TToken::AmPm: {
        const bool pm = hour >= 12;
        const bool lower = t.mark >= 'a';
        std::string mark = t.width == 2 ? (pm ? "PM" : "AM") : (pm ? "P" : "A");
        if (lower)
          for (char& c : mark) c = static_cast<char>(c + 32);
        out += mark;
        break;
      }
      default: break;
    }
  }
  return out;
}

}  // namespace number_format

std::string IsoDate(double serial, bool date1904) {
  const TMoment moment(serial, 0);
  const TDate date = DateOf(moment.day, date1904);
  const std::string time = Padded(moment.seconds / 3600, 2) + ":" + Padded(moment.seconds / 60 % 60, 2) +
                           ":" + Padded(moment.seconds % 60, 2);
  // Serial 0.75 is a time alone, 18:00:00; 45292 in the 1900 system is 2024-01-01, and 45292.5
  // adds 12:00:00.
  if (moment.day == 0) return time;
  std::string day = Padded(date.year, 4) + "-" + Padded(date.month, 2) + "-" + Padded(date.day, 2);
  return moment.seconds == 0 ? day : day + " " + time;
}

}  // namespace tovrell
