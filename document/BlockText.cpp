#include "BlockText.h"

#include "CodePage.h"
#include "Document.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace tovrell {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Calls `line(begin, end)` for each line of `stored` and `lineBreak(begin,
// end)` for each break after one; offsets are into `stored`.
template <typename Line, typename Break>
void ForEachLine(std::string_view stored, Line&& line, Break&& lineBreak) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) {
    if (stored[i] != CR && stored[i] != LF) continue;
    line(start, i);
    const std::size_t breakEnd =
        stored[i] == CR && i + 1 < stored.size() && stored[i + 1] == LF ? i + 2 : i + 1;
    lineBreak(i, breakEnd);
    start = breakEnd;
    i = breakEnd - 1;
  }
  if (start < stored.size()) line(start, stored.size());
}

}  // namespace

std::vector<std::string_view> MemoLines(std::string_view stored) {
  std::vector<std::string_view> lines;
  ForEachLine(
      stored, [&](std::size_t begin, std::size_t end) { lines.push_back(stored.substr(begin, end - begin)); },
      [](std::size_t, std::size_t) {});
  return lines;
}

std::optional<std::string> EditorTextBytes(std::string_view utf8) {
  if (!CanStoreInCp1251(utf8)) return std::nullopt;
  std::string bytes = Utf8ToCp1251(utf8);
  if (bytes.size() > MaxTextLength) return std::nullopt;
  return bytes;
}

std::optional<std::string> MemoTextBytes(std::string_view stored, std::string_view edited) {
  if (!CanStoreInCp1251(edited)) return std::nullopt;
  const std::string after = Utf8ToCp1251(edited);

  // The memo's text before the edit, one '\n' for each stored line break,
  // and where each of its characters starts among the stored bytes.
  std::string before;
  std::vector<std::size_t> byteOf;
  ForEachLine(
      stored,
      [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
          before.push_back(stored[i]);
          byteOf.push_back(i);
        }
      },
      [&](std::size_t begin, std::size_t) {
        before.push_back(LF);
        byteOf.push_back(begin);
      });
  byteOf.push_back(stored.size());

  // The edit replaced what lies between the longest common start and end.
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;

  std::string bytes(stored.substr(0, byteOf[head]));
  for (std::size_t i = head; i < after.size() - tail; ++i) {
    if (after[i] == LF) bytes.push_back(CR);
    bytes.push_back(after[i]);
  }
  bytes.append(stored.substr(byteOf[before.size() - tail]));
  if (bytes.size() > MaxTextLength) return std::nullopt;
  return bytes;
}

namespace {

// The character at the start of `utf8` as the user reads it, with its code:
// "ä" (U+00E4); a malformed byte is named by its value.
std::string DescribeCharacter(std::string_view utf8, std::size_t length) {
  const std::string_view ch = utf8.substr(0, length);
  char code[16];
  if (length == 1 && static_cast<unsigned char>(ch[0]) >= 0x80) {
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(ch[0]));
    return "the byte " + std::string(code) + ", which is not UTF-8,";
  }
  std::uint32_t c = static_cast<unsigned char>(ch[0]);
  if (length > 1) {
    c &= 0x3Fu >> (length - 1);
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (static_cast<unsigned char>(ch[i]) & 0x3Fu);
  }
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return "\"" + std::string(ch) + "\" (" + code + ")";
}

}  // namespace

TBlockText BlockTextFor(int block, std::string_view storedBefore, std::string_view utf8) {
  const TUnstorable bad = FirstUnstorableInCp1251(utf8);
  if (bad.length != 0)
    return {{}, "cannot hold " + DescribeCharacter(utf8.substr(bad.offset), bad.length) + " in Windows-1251"};
  const bool hasBreak = utf8.find_first_of("\r\n") != std::string_view::npos;
  if (block < BlockCount) {
    if (hasBreak) return {{}, "takes one line, and the text holds a line break"};
    std::string bytes = Utf8ToCp1251(utf8);
    if (bytes.size() > MaxTextLength)
      return {{},
              "is " + std::to_string(bytes.size()) + " bytes long in Windows-1251, at most " +
                  std::to_string(MaxTextLength) + " fit"};
    return {std::move(bytes), {}};
  }
  // The memo's own view of the text: one '\n' per line break.
  std::string edited;
  edited.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == CR) {
      edited.push_back(LF);
      if (i + 1 < utf8.size() && utf8[i + 1] == LF) ++i;
    } else {
      edited.push_back(utf8[i]);
    }
  }
  if (std::optional<std::string> bytes = MemoTextBytes(storedBefore, edited)) return {std::move(*bytes), {}};
  // Only the length can have failed; a new break counts two bytes (CR LF).
  const std::size_t length =
      Utf8ToCp1251(edited).size() + static_cast<std::size_t>(std::count(edited.begin(), edited.end(), LF));
  return {{},
          "is " + std::to_string(length) + " bytes long in Windows-1251 (a line break counts two), at most " +
              std::to_string(MaxTextLength) + " fit"};
}

}  // namespace tovrell
