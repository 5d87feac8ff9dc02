/*
 * Turns a spreadsheet number format code into at most four sections of tokens and shows numbers
 * through them. ParseSection() reads a section left to right, then settles what "m" means, then
 * gives the section one kind; the constructor splits the code and keeps the sections. show() picks
 * a section by the sign of the value and lets its kind decide between ShowDate(), ShowNumber() and
 * GeneralNumber(). A construct that is not handled marks its section Unsupported instead of
 * throwing, and the value then appears as a plain number or an ISO date.
 */
#include "NumberFormat.h"

#include "NumberFormatParts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tovrell {

namespace {

using namespace number_format;

// Only `text` is folded, and only for ASCII, so `word` must be given in lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && std::equal(word.begin(), word.end(), text.begin(), [](char w, char t) {
           return w == (t >= 'A' && t <= 'Z' ? t + 32 : t);
         });
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Depends on the order of the enum: whatever stands from Year on counts as a date part.
bool IsDatePart(TToken::TKind kind) { return kind >= TToken::Year; }

// The flags are gathered during the scan and judged at its end, because a language tag may come
// before or after the names it affects.
struct TParsed {
  TSection section;
  bool names = false;       // month or day names, AM/PM
  bool nonEnglish = false;  // a locale tag of another language
};

// "[$€-407]", "[Red]", "[h]", "[>100]" at `code[i]`, which is '['.
void Bracket(std::string_view inner, TParsed& p) {
  if (inner.empty()) return;
  if (inner[0] == '$') {
    const std::size_t dash = inner.find('-');
    // Without a dash, npos passes this test and the whole rest is the symbol: "[$EUR]" gives
    // "EUR". "[$-407]" has its dash at 1 and gives no literal.
    if (dash > 1) p.section.tokens.push_back({TToken::Literal, 0, 0, std::string(inner.substr(1, dash - 1))});
    if (dash == std::string_view::npos) return;
    unsigned lcid = 0;
    const auto [end, error] = std::from_chars(inner.data() + dash + 1, inner.data() + inner.size(), lcid, 16);
    // The low ten bits are the primary language, and 9 is English: 0x809 gives 9, 0x407 gives 7.
    // Another language is only noted here, as it matters just for dates with names.
    const unsigned language = lcid & 0xFFFF;
    if (error != std::errc() || end != inner.data() + inner.size() || language == 0xF800 ||
        language == 0xF400) {
      // The system's long date or time, or a tag unknown: the date in ISO.
      p.section.kind = TSection::Unsupported;
      p.section.dateLike = true;
    } else if (language != 0 && (language & 0x3FF) != 0x09) {
      p.nonEnglish = true;
    }
    return;
  }
  const char first = Lower(inner[0]);
  if ((first == 'h' || first == 'm' || first == 's') &&
      std::all_of(inner.begin(), inner.end(), [&](char c) { return Lower(c) == first; })) {
    const TToken::TKind kind = first == 'h'   ? TToken::ElapsedHours
                               : first == 'm' ? TToken::ElapsedMinutes
                                              : TToken::ElapsedSeconds;
    p.section.tokens.push_back({kind, 0, static_cast<int>(inner.size()), {}});
    return;
  }
  // The text shown carries no colour, so these are dropped. The match is on the prefix, which also
  // takes "Color12".
  for (const char* colour : {"black", "blue", "cyan", "green", "magenta", "red", "white", "yellow", "color"})
    if (StartsWithIgnoringCase(inner, colour)) return;
  p.section.kind = TSection::Unsupported;  // conditions, other numerals, calendars
}

TSection ParseSection(std::string_view code) {
  TParsed p;
  std::vector<TToken>& tokens = p.section.tokens;
  // Joins neighbouring literals. Characters outside ASCII arrive one byte at a time from the last
  // branch below and become whole again here.
  const auto literal = [&](std::string_view text) {
    if (!tokens.empty() && tokens.back().kind == TToken::Literal)
      tokens.back().text += text;
    else
      tokens.push_back({TToken::Literal, 0, 0, std::string(text)});
  };
  const auto run = [&](std::size_t i) {
    std::size_t j = i;
    while (j < code.size() && Lower(code[j]) == Lower(code[i])) ++j;
    return j - i;
  };
  for (std::size_t i = 0; i < code.size();) {
    const char c = code[i];
    const char lower = Lower(c);
    if (c == '"') {
      const std::size_t close = code.find('"', i + 1);
      literal(code.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
      i = close == std::string_view::npos ? code.size() : close + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      if (i + 1 < code.size()) {
        // A character's width (_) is a space; a fill (*) has no width in text.
        std::size_t length = 1;
        while (i + 1 + length < code.size() && (code[i + 1 + length] & 0xC0) == 0x80) ++length;
        if (c == '\\') literal(code.substr(i + 1, length));
        if (c == '_') literal(" ");
        i += 1 + length;
      } else {
        ++i;
      }
    } else if (c == '[') {
      const std::size_t close = code.find(']', i);
      if (close == std::string_view::npos) {
        // The tokens found so far are kept, as they still decide dateLike.
        p.section.kind = TSection::Unsupported;
        break;
      }
      Bracket(code.substr(i + 1, close - i - 1), p);
      i = close + 1;
    } else if (StartsWithIgnoringCase(code.substr(i), "general")) {
      tokens.push_back({TToken::General, 0, 0, {}});
      i += 7;
    } else if (c == '0' || c == '#' || c == '?') {
      tokens.push_back({TToken::Digit, c, 0, {}});
      ++i;
    } else if (c == '.') {
      // A point directly after seconds with a zero behind it starts a fraction of a second;
      // elsewhere it is the decimal point. "ss.0000" skips all four zeros but keeps a width of 3.
      const bool afterSeconds = !tokens.empty() && (tokens.back().kind == TToken::Second ||
                                                    tokens.back().kind == TToken::ElapsedSeconds);
      if (afterSeconds && i + 1 < code.size() && code[i + 1] == '0') {
        const std::size_t n = run(i + 1);
        tokens.push_back({TToken::Fraction, 0, static_cast<int>(std::min<std::size_t>(n, 3)), {}});
        i += 1 + n;
      } else {
        tokens.push_back({TToken::Point, 0, 0, {}});
        ++i;
      }
    } else if (c == ',') {
      tokens.push_back({TToken::Comma, 0, 0, {}});
      ++i;
    } else if (c == '%') {
      tokens.push_back({TToken::Percent, 0, 0, {}});
      ++i;
    } else if (lower == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
      // Without a sign after it, "e" falls through to the other letters and makes the section
      // unsupported.
      tokens.push_back({TToken::Exponent, code[i + 1], 0, {}});
      i += 2;
    } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
      const std::size_t n = run(i);
      const TToken::TKind kind = lower == 'y'   ? TToken::Year
                                 : lower == 'm' ? TToken::Month
                                 : lower == 'd' ? TToken::Day
                                 : lower == 'h' ? TToken::Hour
                                                : TToken::Second;
      tokens.push_back({kind, 0, static_cast<int>(n), {}});
      if ((kind == TToken::Month || kind == TToken::Day) && n >= 3) p.names = true;
      i += n;
    } else if (StartsWithIgnoringCase(code.substr(i), "am/pm") ||
               StartsWithIgnoringCase(code.substr(i), "a/p")) {
      const bool full = StartsWithIgnoringCase(code.substr(i), "am/pm");
      tokens.push_back({TToken::AmPm, c, full ? 2 : 1, {}});
      p.names = true;
      i += full ? 5 : 3;
    } else if (c == '@') {
      tokens.push_back({TToken::Text, 0, 0, {}});
      ++i;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      p.section.kind = TSection::Unsupported;  // eras, Buddhist years and the like
      ++i;
    } else {
      literal(code.substr(i, 1));
      ++i;
    }
  }
  // "m" right after hours or right before seconds is minutes.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TToken::Month) continue;
    // Skips literals only, so "h:mm" and "h mm" are read alike; the first token of another kind
    // ends the search.
    const auto near = [&](std::ptrdiff_t step) -> const TToken* {
      for (auto j = static_cast<std::ptrdiff_t>(i) + step;
           j >= 0 && j < static_cast<std::ptrdiff_t>(tokens.size()); j += step)
        if (tokens[static_cast<std::size_t>(j)].kind != TToken::Literal)
          return &tokens[static_cast<std::size_t>(j)];
      return nullptr;
    };
    const TToken* before = near(-1);
    const TToken* after = near(1);
    if ((before && (before->kind == TToken::Hour || before->kind == TToken::ElapsedHours)) ||
        (after && (after->kind == TToken::Second || after->kind == TToken::ElapsedSeconds))) {
      tokens[i].kind = TToken::Minute;
      // Three or more letters ask for a month's name, which minutes do not have.
      if (tokens[i].width >= 3) tokens[i].width = 2;
    }
  }
  bool date = false, number = false, general = false, fraction = false;
  for (const TToken& t : tokens) {
    date = date || IsDatePart(t.kind);
    number = number || t.kind == TToken::Digit || t.kind == TToken::Exponent || t.kind == TToken::Percent;
    fraction = fraction || (t.kind == TToken::Literal && t.text.find('/') != std::string::npos);
    general = general || t.kind == TToken::General || t.kind == TToken::Text;
  }
  TSection& s = p.section;
  // Set before the early return, so that an unsupported code with date parts in it can still be
  // shown as an ISO date, not as a bare day number.
  if (date) s.dateLike = true;
  if (s.kind == TSection::Unsupported) return s;
  // A section cannot mix a date with digits or General, nor digits with General or "@". Digits
  // beside a literal slash are a fraction such as "# ?/?", while the slash in "d/m/yy" does no
  // harm. A date with names is turned down when its tag is for a language other than English.
  if ((date && (number || general)) || (number && (general || fraction)) || (date && p.names && p.nonEnglish))
    s.kind = TSection::Unsupported;
  else if (date)
    s.kind = TSection::Date;
  else if (number)
    s.kind = TSection::Number;
  else if (general)
    s.kind = TSection::General;
  else
    s.kind = TSection::Literal;
  return s;
}

}  // namespace

TNumberFormat::TNumberFormat(std::string_view code) {
  // Spreadsheets write codes of at most 255 characters; a longer one would
  // only make every cell under it slow to show.
  if (code.size() > MaxCodeLength) return;
  // Semicolons inside quotes do not split. At most four sections are kept and what follows them is
  // ignored. An empty section counts, so "0;;" gives three and shows nothing for negative numbers
  // and zero.
  for (std::size_t start = 0;;) {
    std::size_t end = start;
    bool quoted = false;
    for (; end < code.size(); ++end) {
      if (code[end] == '"') quoted = !quoted;
      if (!quoted && code[end] == '\\') ++end;
      if (!quoted && code[end] == ';') break;
    }
    sections_.push_back(ParseSection(code.substr(start, std::min(end, code.size()) - start)));
    if (end >= code.size() || sections_.size() == 4) break;
    start = end + 1;
  }
  // Decided by the first section alone, also when that one is unsupported but holds a date.
  date_ = sections_.front().kind == TSection::Date || sections_.front().dateLike;
}

// A code too long to be parsed has no sections and counts as general. "General" with anything
// beside it, such as a quoted unit, does not.
bool TNumberFormat::isGeneral() const {
  if (sections_.empty()) return true;
  const TSection& only = sections_.front();
  return sections_.size() == 1 && only.kind == TSection::General && only.tokens.size() == 1 &&
         only.tokens.front().kind == TToken::General;
}

std::string TNumberFormat::show(double value, bool date1904) const {
  // Only a file's bytes make such a number; no spreadsheet works one out.
  if (!std::isfinite(value)) return "#NUM!";
  if (sections_.empty()) return GeneralNumber(value);
  // One section serves every number; with two, the second is for negative
  // numbers; with three, the third for zero. Only the first of them puts
  // the minus sign in.
  std::size_t which = 0;
  // A second section that is General or unsupported is passed over, and the first shows the number
  // with a minus: "0.00;General" gives "-5.00" for -5.
  if (value < 0 && sections_.size() >= 2 && sections_[1].kind != TSection::Unsupported &&
      sections_[1].kind != TSection::General)
    which = 1;
  else if (value == 0 && sections_.size() >= 3 && sections_[2].kind != TSection::Unsupported)
    which = 2;
  const TSection& section = sections_[which];
  // The other sections bring their own marks: with "#,##0 ;(#,##0)", -5 becomes "(5)".
  const bool minus = value < 0 && which == 0;
  const double shown = which == 0 ? value : std::fabs(value);
  switch (section.kind) {
    case TSection::Date:
      // A negative value, or one from 2958466 on, is shown as a number even under a date format.
      if (value < 0 || value >= 2958466) return GeneralNumber(value);
      return ShowDate(section, value, date1904);
    case TSection::Unsupported:
      if (section.dateLike && value >= 0 && value < 2958466) return IsoDate(value, date1904);
      return GeneralNumber(value);
    case TSection::General:
    case TSection::Literal: {
      // In the first section GeneralNumber() is given the signed value, so a minus is added here
      // only for a section of kind Literal.
      std::string out = minus && section.kind == TSection::Literal ? "-" : "";
      for (const TToken& t : section.tokens) out += t.kind == TToken::Literal ? t.text : GeneralNumber(shown);
      return out;
    }
    case TSection::Number: break;
  }
  return (minus ? "-" : "") + ShowNumber(section, std::fabs(value));
}

// Ids 14 and 22 are written year first. The East Asian date ids go through a tag that Bracket()
// marks as unsupported but dateLike, so show() gives them as ISO dates.
TNumberFormat TNumberFormat::BuiltIn(std::uint32_t id) {
  switch (id) {
    case 1: return TNumberFormat("0");
    case 2: return TNumberFormat("0.00");
    case 3: return TNumberFormat("#,##0");
    case 4: return TNumberFormat("#,##0.00");
    case 9: return TNumberFormat("0%");
    case 10: return TNumberFormat("0.00%");
    case 11: return TNumberFormat("0.00E+00");
    case 14: return TNumberFormat("yyyy-mm-dd");
    case 15: return TNumberFormat("d-mmm-yy");
    case 16: return TNumberFormat("d-mmm");
    case 17: return TNumberFormat("mmm-yy");
    case 18: return TNumberFormat("h:mm AM/PM");
    case 19: return TNumberFormat("h:mm:ss AM/PM");
    case 20: return TNumberFormat("h:mm");
    case 21: return TNumberFormat("h:mm:ss");
    case 22: return TNumberFormat("yyyy-mm-dd hh:mm");
    case 37: return TNumberFormat("#,##0 ;(#,##0)");
    case 38: return TNumberFormat("#,##0 ;[Red](#,##0)");
    case 39: return TNumberFormat("#,##0.00;(#,##0.00)");
    case 40: return TNumberFormat("#,##0.00;[Red](#,##0.00)");
    case 45: return TNumberFormat("mm:ss");
    case 46: return TNumberFormat("[h]:mm:ss");
    case 47: return TNumberFormat("mm:ss.0");
    case 48: return TNumberFormat("##0.0E+0");
    default: break;
  }
  // The dates of East Asian locales, shown in the writer's calendar.
  if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return TNumberFormat("[$-F800]");
  return {};
}

}  // namespace tovrell
