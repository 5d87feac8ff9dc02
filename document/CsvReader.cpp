/*
 * Splits delimited text into records of UTF-8 fields, pulling its bytes from a callback through a
 * refillable buffer. The constructor loads a first sample and settles the byte-order mark, the
 * encoding and the separator from it, before any record is read. Each call of next then takes
 * bytes through get and peek, which refill the buffer when it runs out, so a record may span
 * chunks. Fields are gathered as raw bytes and converted or checked once their record is complete.
 */
#include "CsvReader.h"

#include "CodePage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace tovrell {

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

// Well-formed UTF-8 but for a sequence the sample may have cut at its end.
bool LooksLikeUtf8(std::string_view sample, bool whole) {
  if (IsUtf8(sample)) return true;
  if (whole) return false;
  // A UTF-8 character has at most four bytes, so a cut one leaves no more than three at the end.
  for (std::size_t cut = 1; cut <= 3 && cut <= sample.size(); ++cut)
    if (IsUtf8(sample.substr(0, sample.size() - cut))) return true;
  return false;
}

// The separator the first record uses most, outside quotes; a comma when it
// uses none.
char DetectSeparator(std::string_view sample) {
  std::array<std::size_t, 3> counts{};
  constexpr std::array<char, 3> candidates{',', ';', '\t'};
  bool quoted = false;
  for (const char c : sample) {
    // A doubled quote flips this twice and so leaves the state as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (std::size_t i = 0; i < candidates.size(); ++i)
      if (c == candidates[i]) ++counts[i];
  }
  // The first of equal counts wins, so one comma and one semicolon give a comma.
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ',' : candidates[static_cast<std::size_t>(most - counts.begin())];
}

}  // namespace

TCsvEncoding CsvEncodingNamed(std::string_view name) {
  if (EqualIgnoringCase(name, "utf-8") || EqualIgnoringCase(name, "utf8")) return TCsvEncoding::Utf8;
  if (EqualIgnoringCase(name, "windows-1251") || EqualIgnoringCase(name, "cp1251"))
    return TCsvEncoding::Windows1251;
  throw ECsvError("unknown encoding " + std::string(name) + " (utf-8 or windows-1251)");
}

TCsvReader::TCsvReader(TSource source, TCsvOptions options) : source_(std::move(source)) {
  // The source may answer with less than it was asked for, so reading goes on until the sample is
  // a full chunk or the data ends.
  while (buffer_.size() < ChunkSize && fill()) {
  }
  bool bom = false;
  if (std::string_view(buffer_).starts_with(ByteOrderMark)) {
    pos_ = ByteOrderMark.size();
    bom = true;
  }
  // This is a view into buffer_, so nothing may refill the buffer while the sample is in use.
  const std::string_view sample = std::string_view(buffer_).substr(pos_);
  encoding_ = options.encoding;
  if (encoding_ == TCsvEncoding::Detect)
    encoding_ = bom || LooksLikeUtf8(sample, ended_) ? TCsvEncoding::Utf8 : TCsvEncoding::Windows1251;
  separator_ = options.separator != 0 ? options.separator : DetectSeparator(sample);
}

bool TCsvReader::fill() {
  if (ended_) return false;
  // peek refills only when everything has been consumed, so this then empties the buffer and keeps
  // it from growing with the data.
  if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t had = buffer_.size();
  buffer_.resize(had + ChunkSize);
  const std::size_t got = source_(buffer_.data() + had, ChunkSize);
  buffer_.resize(had + got);
  if (got == 0) ended_ = true;
  return got != 0;
}

int TCsvReader::peek() {
  if (pos_ >= buffer_.size() && !fill()) return -1;
  // Going through unsigned char keeps a byte 0xFF apart from the -1 that marks the end.
  return static_cast<unsigned char>(buffer_[pos_]);
}

int TCsvReader::get() {
  const int c = peek();
  if (c >= 0) ++pos_;
  return c;
}

bool TCsvReader::next(std::vector<std::string>& fields) {
  for (;;) {
    fields.clear();
    // Set again for each blank line skipped, so it ends up at the line where the returned record
    // starts.
    recordLine_ = line_;
    if (peek() < 0) return false;
    std::string field;
    bool blank = true;  // nothing but a line break so far
    for (;;) {
      int c = get();
      // A quote opens a quoted part only while the field is empty; in ab"c it is an ordinary
      // character.
      if (c == '"' && field.empty()) {
        blank = false;
        const std::size_t quoteLine = line_;
        for (;;) {
          c = get();
          if (c < 0)
            throw ECsvError("line " + std::to_string(quoteLine) + ": a quoted field is never closed");
          if (c == '"') {
            // The second quote of a pair is dropped and the first is stored, so "a""b" yields a"b.
            if (peek() != '"') break;
            get();
          }
          if (c == '\n') ++line_;
          field.push_back(static_cast<char>(c));
        }
        continue;  // anything after the closing quote joins the field
      }
      // The end of the data closes a field as a line break does, so a last line without one is
      // still a record.
      if (c < 0 || c == '\n' || c == '\r' || c == separator_) {
        fields.push_back(std::move(field));
        // A moved-from string has no guaranteed content, and the quote test above relies on an
        // empty field.
        field.clear();
        if (c == separator_) {
          blank = false;
          continue;
        }
        if (c == '\r' && peek() == '\n') get();
        if (c >= 0) ++line_;
        break;
      }
      blank = false;
      field.push_back(static_cast<char>(c));
    }
    // A line holding only a separator or only "" is not blank: it gives two empty fields or one.
    if (blank) continue;
    for (std::string& f : fields) {
      // Converting after the split works because quotes and line breaks are the same single bytes
      // in both encodings and never occur inside a multibyte UTF-8 character.
      if (encoding_ == TCsvEncoding::Windows1251) {
        f = Cp1251ToUtf8(f);
      } else if (!IsUtf8(f)) {
        throw ECsvError("line " + std::to_string(recordLine_) +
                        ": the data is not UTF-8 here (give its encoding, windows-1251?)");
      }
    }
    return true;
  }
}

TCsvReader::TSource CsvSourceOf(std::string_view data) {
  // Copies of the returned function share this one cursor, so a copied source continues where the
  // other stopped. The viewed data must outlive them all.
  auto rest = std::make_shared<std::string_view>(data);
  return [rest](char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, rest->size());
    std::memcpy(buffer, rest->data(), n);
    rest->remove_prefix(n);
    return n;
  };
}

}  // namespace tovrell
