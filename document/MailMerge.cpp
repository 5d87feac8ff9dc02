/*
 * Compiles each block's text once into literal pieces and column indexes, then fills them from one
 * data row at a time. The constructor settles whatever does not depend on a row and throws for it,
 * so fill() can work by index and reports what is wrong with a row as messages instead. A merged
 * text has two gates to pass: MergedTextRefusal() decides whether it can be drawn, then
 * BlockTextFor() whether it can also be stored. fill() changes no member, so rows can be taken in
 * any order.
 */
#include "MailMerge.h"

#include "BlockText.h"
#include "CodePage.h"

#include <algorithm>
#include <charconv>

namespace tovrell {

// Literal text gathers across doubled braces until a field starts, so no literal piece is empty
// and no two stand side by side: "Dear {{{Name}}}" gives "Dear {", the field Name and "}". Going
// byte by byte is enough, as a brace never occurs inside a multi-byte UTF-8 character.
std::vector<TFieldPart> ParseFields(std::string_view utf8) {
  std::vector<TFieldPart> parts;
  std::string literal;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const bool doubled = i + 1 < utf8.size() && utf8[i + 1] == c;
    if (c == '}') {
      if (!doubled) throw EMergeError("a \"}\" closes no field (write \"}}\" for a brace)");
      literal.push_back(c);
      ++i;
      continue;
    }
    if (c != '{') {
      literal.push_back(c);
      continue;
    }
    if (doubled) {
      literal.push_back(c);
      ++i;
      continue;
    }
    // Whichever brace comes first decides: in "{a{b}" the search stops at the second "{", so the
    // field counts as unclosed.
    const std::size_t close = utf8.find_first_of("{}", i + 1);
    if (close == std::string_view::npos || utf8[close] != '}')
      throw EMergeError("a \"{\" opens a field that never closes (write \"{{\" for a brace)");
    if (!literal.empty()) parts.push_back({false, std::move(literal)});
    literal.clear();
    parts.push_back({true, std::string(utf8.substr(i + 1, close - i - 1))});
    i = close;
  }
  if (!literal.empty()) parts.push_back({false, std::move(literal)});
  return parts;
}

namespace {

// For an unsigned value from_chars takes no sign or leading space, and it reports overflow. The
// end check turns down trailing characters, so "2-3" or "5x" fails. `whole` serves the message
// only.
std::size_t NumberOf(std::string_view text, std::string_view whole) {
  std::size_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value == 0)
    throw EMergeError("rows must be FIRST-LAST, FIRST- or ROW, counted from 1, not " + std::string(whole));
  return value;
}

}  // namespace

TRowRange RowRangeNamed(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    const std::size_t row = NumberOf(text, text);
    return {row, row};
  }
  TRowRange range;
  range.first = NumberOf(text.substr(0, dash), text);
  // "5-" leaves `last` at its default, the largest value, so the range has no end. "-5" has
  // already failed above on its empty first number.
  if (dash + 1 < text.size()) range.last = NumberOf(text.substr(dash + 1), text);
  if (range.last < range.first) throw EMergeError("the rows " + std::string(text) + " run backwards");
  return range;
}

TMailMerge::TMailMerge(const TBlocks& blocks, std::vector<std::string> columns)
    : blocks_(blocks), columns_(std::move(columns)) {
  for (int k = 1; k <= BlockCount; ++k) {
    TBlockTemplate t;
    const std::string prefix = "block " + std::to_string(k) + ": ";
    try {
      t.parts = ParseFields(Cp1251ToUtf8(blocks[k].Text.view()));
    } catch (const EMergeError& e) {
      throw EMergeError(prefix + e.what());
    }
    for (const TFieldPart& part : t.parts) {
      if (!part.isField) {
        // A placeholder that keeps columnOf in step with parts; it is never read, since isField is
        // tested first.
        t.columnOf.push_back(0);
        continue;
      }
      // The match is exact, and of two columns with the same name the first one serves.
      const auto found = std::find(columns_.begin(), columns_.end(), part.text);
      if (found == columns_.end()) {
        std::string known;
        for (const std::string& c : columns_) known += (known.empty() ? "" : ", ") + c;
        throw EMergeError(prefix + "the field {" + part.text +
                          "} names no column (the columns are: " + known + ")");
      }
      t.columnOf.push_back(static_cast<std::size_t>(found - columns_.begin()));
    }
    templates_.push_back(std::move(t));
    templateTexts_[static_cast<std::size_t>(k - 1)] = Cp1251ToUtf8(blocks[k].Text.view());
  }
}

bool TMailMerge::hasFields() const {
  return std::any_of(templates_.begin(), templates_.end(), [](const TBlockTemplate& t) {
    return std::any_of(t.parts.begin(), t.parts.end(), [](const TFieldPart& p) { return p.isField; });
  });
}

std::string MergedTextRefusal(int block, std::string_view utf8) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\r' || c == '\n') {
      if (block < BlockCount) return "takes one line, and the text holds a line break";
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      // In block 10, 254 letters and one "\n" make 256 and are refused.
      length += 2;
      continue;
    }
    // A character is counted at its first byte, whatever its script.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++length;
  }
  if (length <= MaxTextLength) return {};
  return "is " + std::to_string(length) + " characters long" +
         (block == BlockCount ? " (a line break counts two)" : "") + ", at most " + std::to_string(MaxTextLength) +
         " fit";
}

TMailMerge::TResult TMailMerge::fill(std::size_t row, const std::vector<std::string>& values) const {
  TResult result{templateTexts_, blocks_, {}, {}};
  const std::string rowName = "row " + std::to_string(row);
  // Each filled field past the header adds the same message, so the list is then cut to one. The
  // blocks are still checked after it.
  for (std::size_t i = columns_.size(); i < values.size(); ++i)
    if (!values[i].empty())
      result.errors.push_back(rowName + ": " + std::to_string(values.size()) +
                              " fields, but the header names " + std::to_string(columns_.size()) +
                              " columns");
  if (!result.errors.empty()) result.errors.resize(1);

  // valueOf returns a reference, so the empty value for a short row must outlive the call.
  static const std::string none;
  const auto valueOf = [&](std::size_t column) -> const std::string& {
    return column < values.size() ? values[column] : none;
  };
  // The column to blame for a refusal: the first whose value `refuses` on
  // its own; for a length, every column the block names.
  const auto blame = [&](const TBlockTemplate& t, auto&& refuses) {
    for (std::size_t i = 0; i < t.parts.size(); ++i)
      if (t.parts[i].isField && refuses(valueOf(t.columnOf[i])))
        return "column \"" + columns_[t.columnOf[i]] + "\"";
    // No single value is at fault, for instance with two of 150 characters in one block, so every
    // column the block names is listed once.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < t.parts.size(); ++i)
      if (t.parts[i].isField && std::find(names.begin(), names.end(), columns_[t.columnOf[i]]) == names.end())
        names.push_back(columns_[t.columnOf[i]]);
    std::string blamed;
    for (const std::string& name : names) blamed += (blamed.empty() ? "column \"" : ", \"") + name + "\"";
    if (names.size() > 1) blamed.replace(0, 6, "columns");
    return blamed;
  };
  for (int k = 1; k <= BlockCount; ++k) {
    const TBlockTemplate& t = templates_[static_cast<std::size_t>(k - 1)];
    if (std::none_of(t.parts.begin(), t.parts.end(), [](const TFieldPart& p) { return p.isField; })) continue;
    std::string merged;
    // Values go in as they are: braces inside a value are not read as fields.
    for (std::size_t i = 0; i < t.parts.size(); ++i)
      merged += t.parts[i].isField ? valueOf(t.columnOf[i]) : t.parts[i].text;
    const std::string place = ", block " + std::to_string(k) + ": the text ";
    if (const std::string refusal = MergedTextRefusal(k, merged); !refusal.empty()) {
      const std::string blamed =
          blame(t, [k](const std::string& value) { return !MergedTextRefusal(k, value).empty(); });
      result.errors.push_back(rowName + ", " + blamed + place + refusal);
      continue;
    }
    const TBlockText stored = BlockTextFor(k, {}, merged);
    // Set before the storing result is looked at: a text that cannot be stored is still drawn,
    // while result.blocks keeps the template's text for that block.
    result.texts[static_cast<std::size_t>(k - 1)] = std::move(merged);
    if (stored.refusal.empty()) {
      result.blocks[k].Text.assign(stored.bytes);
      continue;
    }
    const std::string blamed =
        blame(t, [k](const std::string& value) { return !BlockTextFor(k, {}, value).refusal.empty(); });
    result.storeErrors.push_back(rowName + ", " + blamed + place + stored.refusal);
  }
  return result;
}

}  // namespace tovrell
