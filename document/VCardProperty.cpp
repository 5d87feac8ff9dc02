/*
 * Takes an unfolded vCard line to plain text in steps. ParseVCardProperty cuts it into name,
 * parameters and value, ParametersOf reads the parameters, and DecodeVCardValue uses them to turn
 * the value into UTF-8. UnescapeVCardText or SplitVCardParts then resolves the backslashes.
 * Decoding has to come before that, because quoted-printable can hide a semicolon or a backslash
 * that only shows once decoded.
 */
#include "VCardProperty.h"

#include "Charset.h"
#include "CodePage.h"
#include "DataError.h"
#include "VCardLines.h"

#include <algorithm>
#include <optional>

namespace tovrell {

namespace {

[[noreturn]] void Fail(std::size_t line, const TVCardProperty& property, const std::string& what) {
  throw EDataError("line " + std::to_string(line) + ": " + std::string(property.name) + " " + what);
}

std::string_view Unquoted(std::string_view text) {
  // A lone quote is both first and last character, so the length is tested to keep it from
  // counting as a pair.
  return text.size() >= 2 && text.front() == '"' && text.back() == '"' ? text.substr(1, text.size() - 2)
                                                                       : text;
}

// The items of `list` between its separators, outside double quotes, each
// without its quotes.
template <typename TVisit>
void ForEachItem(std::string_view list, char separator, TVisit visit) {
  std::size_t start = 0;
  bool quoted = false;
  // Runs one step past the end so that the last item is visited as well; an empty list therefore
  // gives one empty item. With ";" as separator, "a;b";c gives a;b and then c.
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i < list.size() && list[i] == '"') quoted = !quoted;
    if (i < list.size() && (list[i] != separator || quoted)) continue;
    visit(Unquoted(list.substr(start, i - start)));
    start = i + 1;
  }
}

void ReadType(std::string_view word, TVCardParameters& parameters) {
  if (EqualsIgnoringAsciiCase(word, "home")) parameters.home = true;
  if (EqualsIgnoringAsciiCase(word, "work")) parameters.work = true;
  // A bare "pref" counts as preference 1. The smallest number wins, whatever order the parameters
  // come in.
  if (EqualsIgnoringAsciiCase(word, "pref")) parameters.preference = std::min(parameters.preference, 1u);
}

// 7bit and 8bit leave the bytes as they are and need no note. An unknown encoding is kept by name,
// for DecodeVCardValue to refuse only if the value is wanted.
void ReadEncoding(std::string_view encoding, TVCardParameters& parameters) {
  if (EqualsIgnoringAsciiCase(encoding, "quoted-printable"))
    parameters.quotedPrintable = true;
  else if (!EqualsIgnoringAsciiCase(encoding, "7bit") && !EqualsIgnoringAsciiCase(encoding, "8bit"))
    parameters.otherEncoding = encoding;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The result is bytes in the value's character set, not text yet: in UTF-8 one letter may take two
// escapes, as "=D0=9F" does.
void DecodeQuotedPrintable(std::string_view text, const TVCardProperty& property, std::size_t line,
                           std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '=') {
      out += text[i];
      continue;
    }
    if (i + 1 == text.size()) break;  // a soft line break that ends the value
    // Both digits must lie within the text: "=4" at the end gives -1 here, and `low` is then not
    // read at all.
    const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0)
      Fail(line, property, "has malformed quoted-printable (\"=\" and no two hex digits after it)");
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
}

// Appends the character escaped at `text[at]`, a backslash, and answers how
// many bytes it took: 2 for a known escape, 1 for a backslash that stays.
std::size_t AppendEscaped(std::string_view text, std::size_t at, std::string& out) {
  // A backslash at the very end has nothing to escape and stays as it is.
  const char next = at + 1 < text.size() ? text[at + 1] : '\0';
  if (next == 'n' || next == 'N') {
    out += '\n';
  } else if (next == ',' || next == ';' || next == '\\') {
    out += next;
  } else {
    // Only the backslash is taken, so the caller goes on with the character after it as ordinary
    // text.
    out += '\\';
    return 1;
  }
  return 2;
}

}  // namespace

std::string_view TrimmedSpace(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

bool ParseVCardProperty(std::string_view line, TVCardProperty& property) {
  const std::size_t value = ValueStart(line);
  if (value == std::string_view::npos) return false;
  // `value` is just after the colon, so it is at least 1 and the head ends before the colon.
  const std::string_view head = line.substr(0, value - 1);
  const std::size_t semicolon = head.find(';');
  std::string_view name = head.substr(0, semicolon);
  // Drops a group before the name: "item1.TEL" becomes "TEL".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  property.name = TrimmedSpace(name);
  property.parameters = semicolon == std::string_view::npos ? std::string_view() : head.substr(semicolon + 1);
  property.value = line.substr(value);
  return true;
}

TVCardParameters ParametersOf(std::string_view parameters) {
  TVCardParameters read;
  if (parameters.empty()) return read;
  ForEachItem(parameters, ';', [&](std::string_view parameter) {
    const std::size_t equals = parameter.find('=');
    // vCard 2.1 allows a value without its parameter's name, as in "TEL;HOME;PREF", so a bare word
    // is sorted by what it says.
    if (equals == std::string_view::npos) {
      const std::string_view word = TrimmedSpace(parameter);
      if (EqualsIgnoringAsciiCase(word, "quoted-printable"))
        read.quotedPrintable = true;
      else if (EqualsIgnoringAsciiCase(word, "base64"))
        read.otherEncoding = word;
      else
        ReadType(word, read);
      return;
    }
    const std::string_view name = TrimmedSpace(parameter.substr(0, equals));
    // The quotes go before the list is split, so that TYPE="home,work" gives two types instead of
    // one quoted item.
    const std::string_view value = Unquoted(TrimmedSpace(parameter.substr(equals + 1)));
    if (EqualsIgnoringAsciiCase(name, "type")) {
      ForEachItem(value, ',', [&](std::string_view type) { ReadType(TrimmedSpace(type), read); });
    } else if (EqualsIgnoringAsciiCase(name, "pref")) {
      const std::string_view digits = TrimmedSpace(value);
      // Three digits cannot overflow the sum below. Anything else, and zero, is ignored rather
      // than refused.
      if (!digits.empty() && digits.size() <= 3 &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        unsigned preference = 0;
        for (const char c : digits) preference = preference * 10 + static_cast<unsigned>(c - '0');
        if (preference > 0) read.preference = std::min(read.preference, preference);
      }
    } else if (EqualsIgnoringAsciiCase(name, "encoding")) {
      ReadEncoding(TrimmedSpace(value), read);
    } else if (EqualsIgnoringAsciiCase(name, "charset")) {
      read.charset = TrimmedSpace(value);
    }
  });
  return read;
}

void DecodeVCardValue(const TVCardProperty& property, const TVCardParameters& parameters,
                      TVCardVersion version, std::size_t line, std::string& out, std::string& scratch) {
  if (!parameters.otherEncoding.empty())
    Fail(line, property,
         "is in the encoding " + std::string(parameters.otherEncoding) + ", which holds no text");
  std::string_view bytes = property.value;
  if (parameters.quotedPrintable) {
    DecodeQuotedPrintable(bytes, property, line, scratch);
    // `bytes` now refers to `scratch` and is read after `out` is cleared, so the two must be
    // different strings.
    bytes = scratch;
  }
  std::optional<TCharset> charset = TCharset::Utf8;
  // A character set that is named decides. Without one, only a 2.1 value that is not valid UTF-8
  // is read as Windows-1251; in later versions such a value fails the check at the end. The test
  // needs the decoded bytes, since quoted-printable text is itself plain ASCII.
  if (!parameters.charset.empty()) {
    charset = CharsetNamed(parameters.charset);
    if (!charset)
      Fail(line, property,
           "is in the character set \"" + std::string(parameters.charset) +
               "\", which cannot be read (UTF-8, Windows-1251, KOI8-R, Windows-1252, ISO-8859-1)");
  } else if (version == TVCardVersion::V21 && !IsUtf8(bytes)) {
    charset = TCharset::Windows1251;
  }
  out.clear();
  AppendAsUtf8(*charset, bytes, out);
  if (*charset == TCharset::Utf8 && !IsUtf8(out)) Fail(line, property, "is not UTF-8 (give its CHARSET?)");
}

// Appends to `out` without clearing it, and copies the stretches between backslashes whole.
void UnescapeVCardText(std::string_view text, std::string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t escape = std::min(text.find('\\', i), text.size());
    out.append(text.substr(i, escape - i));
    i = escape < text.size() ? escape + AppendEscaped(text, escape, out) : escape;
  }
}

// Reuses the strings already in `parts` and answers how many parts were read; entries beyond that
// count may be left from an earlier call and must not be used. A part is cleared when it is
// reached.
std::size_t SplitVCardParts(std::string_view text, bool commaLists, std::size_t maxParts,
                            std::vector<std::string>& parts) {
  const std::string_view special = commaLists ? ";,\\" : ";\\";
  std::size_t index = 0;  // of the part being read
  if (parts.empty()) parts.resize(1);
  parts[0].clear();
  bool listed = false;  // a comma has ended a value of the part
  for (std::size_t i = 0; i < text.size();) {
    if (listed && text[i] == ' ') {
      ++i;
      continue;
    }
    const char c = text[i];
    if (c == ';') {
      // The text after the last part allowed is dropped: with maxParts 2, "a;b;c" gives "a" and
      // "b".
      if (index + 1 >= maxParts) break;
      if (parts.size() <= ++index) parts.resize(index + 1);
      parts[index].clear();
      listed = false;
      ++i;
      continue;
    }
    std::string& part = parts[index];
    if (c == ',' && commaLists) {
      // The ", " is written only once more text follows, and not at the start of a part, so empty
      // values leave no trace: ",a,, b," becomes "a, b".
      listed = !part.empty();
      ++i;
      continue;
    }
    if (listed) part += ", ";
    listed = false;
    if (c == '\\') {
      i += AppendEscaped(text, i, part);
      continue;
    }
    // The character at `i` is not a special one here, so `end` lies beyond it and the loop moves
    // on.
    const std::size_t end = std::min(text.find_first_of(special, i), text.size());
    part.append(text.substr(i, end - i));
    i = end;
  }
  return index + 1;
}

}  // namespace tovrell
