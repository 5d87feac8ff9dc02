/*
 * Turns a recovery record into six lines of text and back. The encoder writes a header and five
 * keyed lines in a fixed order; the decoder splits the text at its line feeds, demands the same
 * lines in the same order and only then checks the values. This works because the path, the one
 * free text in a record, is escaped and so can hold no line break. A failed check gives nullopt,
 * not a record filled in part.
 */
#include "RecoveryRecord.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <vector>

namespace tovrell {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view RecordHeader = "Tovrell recovery 1";

// The percent sign is escaped too; otherwise a path holding "%41" would come back as "A". Bytes
// from 0x80 up pass unchanged, so UTF-8 names stay as they are.
bool NeedsEscape(unsigned char c) { return c < 0x20 || c == 0x7F || c == '%'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      // The encoder escapes these bytes, so a bare one was not written by it.
      if (NeedsEscape(c)) return std::nullopt;
      bytes += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return bytes;
}

template <class Number>
std::optional<Number> DecimalOf(std::string_view text) {
  Number value{};
  // from_chars takes a minus sign for signed types, hence the test of the first character.
  // Nineteen digits can still exceed std::int64_t, which from_chars reports as an error.
  if (text.empty() || text.size() > 19 || text.front() < '0' || text.front() > '9') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool IsRecoveryFileName(std::string_view name, std::string_view kind) {
  // The 5 stands for "-" and ".tvl", so at least one digit must be left: "blocks-7.tvl" has 12
  // characters, more than 6 + 5, and its digits are the 12 - 6 - 5 = 1 character from position 7.
  if (name.size() <= kind.size() + 5 || name.substr(0, kind.size()) != kind || name[kind.size()] != '-' ||
      !name.ends_with(".tvl"))
    return false;
  const std::string_view digits = name.substr(kind.size() + 1, name.size() - kind.size() - 5);
  return digits.size() <= 19 &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string EncodeRecoveryRecord(const TRecoveryRecord& record) {
  std::string document;
  const std::u8string path = record.Document.u8string();
  for (const char8_t unit : path) {
    const auto c = static_cast<unsigned char>(unit);
    if (NeedsEscape(c)) {
      // Holds "%", two hex digits and the closing zero; a line feed becomes "%0A".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      document += escaped;
    } else {
      document += static_cast<char>(c);
    }
  }
  std::string text(RecordHeader);
  text += "\npid " + std::to_string(record.ProcessId);
  text += "\nsaved " + std::to_string(record.SavedAt);
  text += "\ndocument " + document;
  text += "\nblocks " + record.BlocksFile;
  text += "\npicture " + record.PictureFile;
  text += '\n';
  return text;
}

std::optional<TRecoveryRecord> DecodeRecoveryRecord(std::string_view bytes) {
  // With a line feed at the very end, each find below meets one and `end` is never npos.
  if (bytes.size() > MaxRecoveryRecordBytes || !bytes.ends_with('\n')) return std::nullopt;
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = bytes.find('\n', start);
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  constexpr std::string_view Keys[] = {"pid ", "saved ", "document ", "blocks ", "picture "};
  if (lines.size() != 1 + std::size(Keys) || lines[0] != RecordHeader) return std::nullopt;
  std::string_view values[std::size(Keys)];
  for (std::size_t i = 0; i < std::size(Keys); ++i) {
    if (!lines[i + 1].starts_with(Keys[i])) return std::nullopt;
    values[i] = lines[i + 1].substr(Keys[i].size());
  }
  TRecoveryRecord record;
  const auto pid = DecimalOf<std::uint64_t>(values[0]);
  const auto saved = DecimalOf<std::int64_t>(values[1]);
  const auto document = Unescaped(values[2]);
  if (!pid || !saved || !document || !IsRecoveryFileName(values[3], RecoveryBlocksKind) ||
      (!values[4].empty() && !IsRecoveryFileName(values[4], RecoveryPictureKind)))
    return std::nullopt;
  record.ProcessId = *pid;
  record.SavedAt = *saved;
  try {
    record.Document = fs::path(std::u8string(document->begin(), document->end()));
  } catch (const std::exception&) {
    return std::nullopt;  // not a name this system's paths can hold
  }
  record.BlocksFile = values[3];
  record.PictureFile = values[4];
  return record;
}

}  // namespace tovrell
