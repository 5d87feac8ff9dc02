/*
 * Turns doubles into text, either in the General form or through the placeholders of a number
 * section. Both ways first bring the value into a string of decimal digits with a point position,
 * and scaling and rounding then work on those digits, not on the binary value. ShowNumber keeps a
 * fixed order: sort the tokens into integer, fraction and exponent placeholders, scale, round,
 * fill the placeholders, and last walk the tokens again to set the filled pieces among the literal
 * text.
 */
#include "NumberFormatParts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tovrell {

namespace {

// A decimal number 0.digits x 10^point, digits without leading zeros: the
// 15 significant digits a spreadsheet keeps, rounded as it shows them.
struct TDecimal {
  // 1234.5 is "12345" with point 4, 0.05 is "5" with point -1, and zero has no digits. Trailing
  // zeros are dropped too, so the number of digits tells how many places are needed.
  std::string digits;
  int point = 0;

  // The sign is lost here, and GeneralNumber puts it back itself. Infinities and NaN come out as
  // zero.
  static TDecimal Of(double value, int precision = 15) {
    TDecimal d;
    if (value == 0 || !std::isfinite(value)) return d;
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific,
                                   precision - 1)
                         .ptr;
    const std::string_view s(text, static_cast<std::size_t>(end - text));
    const std::size_t e = s.find('e');
    for (const char c : s.substr(0, e))
      if (c != '.') d.digits.push_back(c);
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so a plus is stepped over.
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
  }
  bool zero() const { return digits.empty(); }
  // Rounded half away from zero to `decimals` places after the point.
  void round(int decimals) {
    // The number of digits that stay. 1.005 to 2 places is "1005" with point 1, so 3 stay and the
    // 5 after them gives 1.01, although the double itself lies just below 1.005.
    const int keep = point + decimals;
    if (keep >= static_cast<int>(digits.size())) return;
    // With keep at 0 the first digit still decides: 0.5 to 0 places keeps no digit, yet becomes 1.
    // Below 0 the value is too small to reach half a place and becomes zero.
    const bool up = keep >= 0 && digits[static_cast<std::size_t>(keep)] >= '5';
    digits.resize(static_cast<std::size_t>(std::max(keep, 0)));
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      // No digit was left to take the carry: 9.99 to one place goes from "99" to "00", then to
      // "100" with point 2, which is 10.0.
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        ++point;
      } else {
        ++digits[i - 1];
      }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) point = 0;
  }
  // Positions outside the digits read as 0, which supplies the zeros of 500000 ("5" with point 6)
  // and of 0.005.
  char at(int position) const {  // the digit `position` places after the point's left
    return position >= 0 && position < static_cast<int>(digits.size())
               ? digits[static_cast<std::size_t>(position)]
               : '0';
  }
  std::string integer() const {
    std::string s;
    for (int i = 0; i < point; ++i) s.push_back(at(i));
    return s;
  }
  std::string fraction(int places) const {
    std::string s;
    for (int i = 0; i < places; ++i) s.push_back(at(point + i));
    return s;
  }
};

}  // namespace

std::string GeneralNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific).ptr;
  const std::string_view shortest(text, static_cast<std::size_t>(end - text));
  TDecimal d;
  // Fifteen digits and their point take 16 characters, so an 'e' further on means too many digits:
  // 0.1 + 0.2 has 17 and is rounded to 0.3.
  if (shortest.find('e') > 16) {
    d = TDecimal::Of(value);
  } else {
    for (const char c : shortest.substr(0, shortest.find('e')))
      if (c != '.') d.digits.push_back(c);
    int exponent = 0;
    const std::size_t e = shortest.find('e');
    std::from_chars(shortest.data() + e + (shortest[e + 1] == '+' ? 2 : 1), shortest.data() + shortest.size(),
                    exponent);
    d.point = exponent + 1;
  }
  std::string out = value < 0 ? "-" : "";
  const int exponent = d.point - 1;
  // 1E+14 is still written out as 100000000000000, while 1E+15 and 1E-10 stay scientific.
  if (exponent >= -9 && exponent < 15) {
    const std::string integer = d.integer();
    out += integer.empty() ? "0" : integer;
    const int places = static_cast<int>(d.digits.size()) - d.point;
    if (places > 0) out += "." + d.fraction(places);
  } else {
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    const int shown = std::abs(exponent);
    out += (exponent < 0 ? "E-" : "E+") + std::string(shown < 10 ? "0" : "") + std::to_string(shown);
  }
  return out;
}

namespace number_format {

std::string ShowNumber(const TSection& section, double value) {
  const std::vector<TToken>& tokens = section.tokens;
  // Where the integer part, the fraction and the exponent are.
  std::vector<std::size_t> integer, fraction, exponent;
  std::vector<bool> grouping(tokens.size());  // the commas that group or scale, shown as no comma
  std::size_t exponentAt = tokens.size();
  bool thousands = false, seenPoint = false;
  int scale = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TToken& t = tokens[i];
    if (t.kind == TToken::Exponent) exponentAt = i;
    if (t.kind == TToken::Point && exponentAt == tokens.size()) seenPoint = true;
    if (t.kind == TToken::Percent) scale += 2;
    if (t.kind == TToken::Digit) (exponentAt < i ? exponent : seenPoint ? fraction : integer).push_back(i);
    // A comma between digits of the integer groups them by thousands; commas
    // right after the last digit divide by a thousand each; others are text.
    if (t.kind == TToken::Comma && exponentAt == tokens.size() && i > 0 &&
        (tokens[i - 1].kind == TToken::Digit || grouping[i - 1])) {
      // A run of commas is judged by what follows the whole run. In "#,##0" that is a digit; in
      // "0,," it is not, so each comma takes three places off and 1234567 shows as 1.
      std::size_t next = i + 1;
      while (next < tokens.size() && tokens[next].kind == TToken::Comma) ++next;
      const bool digitAfter = next < tokens.size() && tokens[next].kind == TToken::Digit;
      grouping[i] = true;
      if (digitAfter && !seenPoint)
        thousands = true;
      else if (!digitAfter)
        scale -= 3;
      else
        grouping[i] = false;
    }
  }
  TDecimal d = TDecimal::Of(value);
  // This must come before the rounding: 0.125 under "0%" is first 12.5 and then 13%.
  d.point += scale;
  int shownExponent = 0;
  const int places = static_cast<int>(fraction.size());
  if (exponentAt < tokens.size() && !d.zero()) {
    const int wide = std::max<int>(static_cast<int>(integer.size()), 1);
    // Several placeholders that start with # or ?, as in "##0.0E+0", keep the exponent a multiple
    // of their number: 12345 shows as 12.3E+3.
    const bool engineering = !integer.empty() && tokens[integer.front()].mark != '0' && integer.size() > 1;
    const auto place = [&](int e10) {
      // Negative exponents are rounded down as well: 0.00012 has e10 -4, which goes to -6 and
      // shows as 120.0E-6. Plain division would stop at -3.
      if (engineering) return (e10 >= 0 ? e10 / wide : -((-e10 + wide - 1) / wide)) * wide;
      return e10 - (wide - 1);
    };
    TDecimal original = d;
    shownExponent = place(d.point - 1);
    d.point -= shownExponent;
    d.round(places);
    // A carry shows when the rounded number asks for another exponent. The rounding is then redone
    // from the unrounded digits, since the first one was made for the old scale.
    if (!d.zero() && place(d.point - 1 + shownExponent) != shownExponent) {
      // Rounding carried into a new digit: 9.99 shown as 1.0E+1.
      d = original;
      shownExponent = place(d.point);
      d.point -= shownExponent;
      d.round(places);
    }
  } else {
    d.round(places);
  }

  // The integer digits fill the placeholders from the right; the leftmost
  // takes every digit left over.
  std::vector<std::string> filled(integer.size());
  // Under "0-00", 12345 fills "5", "4" and then "123", which shows as 123-45.
  const std::string digits = d.integer();
  std::size_t left = digits.size();
  for (std::size_t k = integer.size(); k-- > 0;) {
    const char mark = tokens[integer[k]].mark;
    if (left > 0) {
      filled[k] = k == 0 ? digits.substr(0, left) : digits.substr(--left, 1);
      if (k == 0) left = 0;
    } else {
      filled[k] = mark == '0' ? "0" : mark == '?' ? " " : "";
    }
  }
  if (thousands) {
    // Digits are counted from the right across all placeholders, and each piece is built
    // backwards. Under "#,##0", 1234567 fills "1234", "5", "6", "7", and the first becomes
    // "1,234,". Blanks are not counted.
    int count = 0;
    for (std::size_t k = filled.size(); k-- > 0;) {
      std::string grouped;
      for (std::size_t c = filled[k].size(); c-- > 0;) {
        const char ch = filled[k][c];
        if (ch >= '0' && ch <= '9') {
          if (count > 0 && count % 3 == 0) grouped += ',';
          ++count;
        }
        grouped += ch;
      }
      filled[k].assign(grouped.rbegin(), grouped.rend());
    }
  }
  // Trailing zeros of the fraction go under # and become spaces under ?.
  std::string decimals = d.fraction(places);
  std::vector<std::string> shownFraction(fraction.size());
  // Ends at the first digit shown from the right, so "0.0##" shows 1.5 as 1.5 but keeps the inner
  // zero of 1.05.
  bool trailing = true;
  for (std::size_t k = fraction.size(); k-- > 0;) {
    const char mark = tokens[fraction[k]].mark;
    if (trailing && decimals[k] == '0' && mark != '0') {
      shownFraction[k] = mark == '?' ? " " : "";
    } else {
      trailing = false;
      shownFraction[k] = std::string(1, decimals[k]);
    }
  }
  std::string exponentDigits = std::to_string(std::abs(shownExponent));
  // Only 0 placeholders pad: 3 under "E+00" shows as 03. A longer exponent is not cut.
  const std::size_t exponentWidth = static_cast<std::size_t>(
      std::count_if(exponent.begin(), exponent.end(), [&](std::size_t i) { return tokens[i].mark == '0'; }));
  if (exponentDigits.size() < exponentWidth)
    exponentDigits.insert(0, exponentWidth - exponentDigits.size(), '0');

  std::string out;
  std::size_t nextInteger = 0, nextFraction = 0;
  bool exponentShown = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TToken& t = tokens[i];
    switch (t.kind) {
      case TToken::Literal: out += t.text; break;
      case TToken::Percent: out += '%'; break;
      case TToken::Point:
        if (i < exponentAt) out += '.';
        break;
      case TToken::Comma:
        if (!grouping[i]) out += ',';
        break;
      case TToken::Exponent:
        out += 'E';
        if (shownExponent < 0)
          out += '-';
        else if (t.mark == '+')
          out += '+';
        break;
      case TToken::Digit:
        if (i > exponentAt) {
          // The whole exponent goes where its first placeholder stands, and the later ones add
          // nothing.
          if (!exponentShown) out += exponentDigits;
          exponentShown = true;
        } else if (nextInteger < integer.size() && integer[nextInteger] == i) {
          out += filled[nextInteger++];
        } else if (nextFraction < fraction.size() && fraction[nextFraction] == i) {
          out += shownFraction[nextFraction++];
        }
        break;
      default: break;
    }
  }
  return out;
}

}  // namespace number_format

}  // namespace tovrell
