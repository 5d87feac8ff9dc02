#pragma once
// The zip container of the spreadsheet formats, read through libzip from a
// file or from bytes held in memory. A part is read in pieces and never past
// its limit of inflated bytes, counted as they come out of the inflater, so
// neither a part that inflates without end nor the sizes the archive's
// directory claims can make a read take more than that.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct zip;
struct zip_file;

namespace tovrell {

struct TDataLocation;

// More than the XML of a million rows of addresses, far less than memory.
inline constexpr std::uint64_t MaxPartBytes = std::uint64_t{256} << 20;

// One part of the archive, read in order.
class TZipPart {
 public:
  TZipPart(TZipPart&&) noexcept;
  TZipPart& operator=(TZipPart&&) noexcept;
  ~TZipPart();

  // Up to `size` bytes of the part's inflated data; 0 at its end. Throws
  // EDataError naming the part for damaged data and past its limit.
  std::size_t read(char* buffer, std::size_t size);
  const std::string& name() const { return name_; }

 private:
  friend class TZipArchive;
  TZipPart(zip_file* file, std::string name, std::uint64_t limit);

  struct TClose {
    void operator()(zip_file* file) const;
  };
  std::unique_ptr<zip_file, TClose> file_;
  std::string name_;
  std::uint64_t limit_ = MaxPartBytes;
  std::uint64_t inflated_ = 0;
};

class TZipArchive {
 public:
  // Throws EInOutError when the file cannot be opened, and EDataError when
  // it is no zip archive or a damaged one.
  explicit TZipArchive(const TDataLocation& location);
  TZipArchive(TZipArchive&&) noexcept;
  ~TZipArchive();

  // Part names are matched without regard to case, as Office Open XML has it.
  bool has(const std::string& name) const;
  // Throws EDataError for a part that is missing, encrypted or compressed in
  // a way that cannot be undone here.
  TZipPart open(const std::string& name, std::uint64_t limit = MaxPartBytes) const;

 private:
  struct TDiscard {
    void operator()(zip* archive) const;
  };
  std::shared_ptr<const std::string> bytes_;  // what a memory archive reads
  std::unique_ptr<zip, TDiscard> archive_;
};

// A zip archive's local header signature.
bool LooksLikeZip(std::string_view head);

}  // namespace tovrell
