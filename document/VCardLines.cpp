/*
 * Joins physical lines into logical ones over a source read in chunks. After each physical line,
 * next decides whether another belongs to it, from the property's encoding and from the first byte
 * that follows. peek refills the buffer when needed, so a fold is recognised even where a chunk
 * ends between the line break and the space.
 */
#include "VCardLines.h"

#include <algorithm>
#include <cstring>

namespace tovrell {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;

std::string LineError(std::size_t line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

std::size_t TValueStart::in(std::string_view line) {
  // The position and the quote state outlive the call, so a long folded line is not scanned again
  // from its start. In X;A="b:c":d the colon at 5 is inside quotes and the one at 8 ends the
  // parameters, so the result is 9.
  for (; scanned_ < line.size(); ++scanned_) {
    if (line[scanned_] == '"') quoted_ = !quoted_;
    if (line[scanned_] == ':' && !quoted_) return scanned_ + 1;
  }
  return std::string_view::npos;
}

bool NamesQuotedPrintable(std::string_view nameAndParameters) {
  constexpr std::string_view Name = "QUOTED-PRINTABLE";
  // Starts at the first semicolon, so the property's own name cannot match; without a semicolon
  // this is empty.
  const std::string_view parameters =
      nameAndParameters.substr(std::min(nameAndParameters.find(';'), nameAndParameters.size()));
  return std::search(parameters.begin(), parameters.end(), Name.begin(), Name.end(), [](char a, char b) {
           return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
         }) != parameters.end();
}

bool TVCardLines::fill() {
  if (ended_) return false;
  buffer_.resize(ChunkSize);
  std::size_t got = source_(buffer_.data(), ChunkSize);
  // The first bytes tell a byte-order mark, however few a pipe gives at once.
  while (!started_ && got > 0 && got < 3) {
    const std::size_t more = source_(buffer_.data() + got, ChunkSize - got);
    if (more == 0) break;
    got += more;
  }
  buffer_.resize(got);
  pos_ = 0;
  if (got == 0) ended_ = true;
  if (!started_) {
    started_ = true;
    const std::string_view head(buffer_);
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
      throw EDataError("line 1: the data is UTF-16; save the contacts as UTF-8");
    if (head.starts_with("\xEF\xBB\xBF")) pos_ = 3;
  }
  // A first chunk of nothing but the byte-order mark leaves no byte to give, so the next chunk is
  // read at once.
  return pos_ < buffer_.size() || (got != 0 && fill());
}

int TVCardLines::peek() {
  if (pos_ >= buffer_.size() && !fill()) return -1;
  return static_cast<unsigned char>(buffer_[pos_]);
}

// Appends the rest of the physical line, false when the data had ended.
bool TVCardLines::appendPhysical(std::string& line) {
  bool any = false;
  for (;;) {
    if (pos_ >= buffer_.size() && !fill()) return any;
    any = true;
    const char* begin = buffer_.data() + pos_;
    const std::size_t available = buffer_.size() - pos_;
    const auto* end = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t n = end ? static_cast<std::size_t>(end - begin) : available;
    // Tested before the append and against the joined length, so folding cannot carry a property
    // past the limit.
    if (line.size() + n > MaxLength)
      throw EDataError(
          LineError(start_, "a property longer than " + std::to_string(MaxLength >> 20) + " MiB"));
    line.append(begin, n);
    pos_ += n;
    if (end) {
      ++pos_;
      ++line_;
      // Looks at the joined line, not the chunk, since the carriage return may have been the last
      // byte of the chunk before.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
}

bool TVCardLines::next(std::string& line, bool keepFoldSpace) {
  line.clear();
  start_ = line_;
  if (!appendPhysical(line)) return false;
  bool quotedPrintable = false;
  bool knownEncoding = false;  // the colon ending the parameters has been read
  TValueStart valueStart;
  for (;;) {
    if (!knownEncoding) {
      // The parameters may themselves be folded, so the colon is looked for again after each
      // joined line until it is found.
      const std::size_t value = valueStart.in(line);
      knownEncoding = value != std::string_view::npos;
      if (knownEncoding) quotedPrintable = NamesQuotedPrintable(std::string_view(line).substr(0, value));
    }
    // Comes before the test for a fold: after a soft line break the next line belongs to the value
    // whatever it starts with, and a leading space there is content.
    if (quotedPrintable && !line.empty() && line.back() == '=') {
      line.pop_back();
      if (!appendPhysical(line)) break;
      continue;
    }
    const int c = peek();
    if (c != ' ' && c != '\t') break;
    if (!keepFoldSpace) ++pos_;
    appendPhysical(line);
  }
  return true;
}

}  // namespace tovrell
