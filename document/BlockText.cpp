#include "BlockText.h"

#include "CodePage.h"
#include "Document.h"

#include <algorithm>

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

}  // namespace tovrell
