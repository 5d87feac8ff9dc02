#pragma once
// The container of Office 97-2003 files: a compound file, a small file
// system of fixed-size sectors chained through an allocation table, with a
// directory of named streams. The reader follows every chain checked (each
// sector inside the file, no chain running in a circle, each table sector
// used once), so no file can make it loop or read outside the bytes it was
// given; what it allocates is bounded by those bytes, never by a count the
// file claims. The writer makes the plainest file that holds one stream.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// The first eight bytes of every compound file.
inline constexpr std::string_view CompoundFileSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

class TCompoundFile {
 public:
  // Reads the header, the allocation table and the directory of the file
  // in `bytes`, which must outlive this object. Throws EDataError for a
  // file that is cut short or whose structure is broken.
  explicit TCompoundFile(std::string_view bytes);

  // Whether the top storage holds a stream of this (ASCII) name, compared
  // without regard to case as the format compares names.
  bool has(std::string_view name) const;
  // That stream's bytes; nullopt when there is none. Throws EDataError when
  // its chain is broken or shorter than its size.
  std::optional<std::string> stream(std::string_view name) const;

 private:
  struct TEntry {
    std::string name;  // empty unless the name is ASCII
    std::uint8_t type = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  std::uint32_t u32(std::size_t at) const;
  std::string_view sector(std::uint32_t id) const;
  // The sectors of the chain from `start`, in order, checked against `table`
  // and `count` (the sectors or the mini sectors there are).
  std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                   std::uint32_t count) const;
  std::string read(std::uint32_t start, std::uint64_t size, bool mini) const;
  void readTable();
  void readDirectory();
  const TEntry* find(std::string_view name) const;

  std::string_view bytes_;
  std::uint32_t sectorSize_ = 512;
  std::uint32_t sectorCount_ = 0;
  std::uint32_t miniCutoff_ = 4096;
  bool version3_ = true;
  std::vector<std::uint32_t> table_;
  std::vector<TEntry> entries_;
  std::vector<std::size_t> top_;  // the entries the root storage holds
};

// The least a stream written by WriteCompoundFile holds: a shorter one is
// padded with zeros to this length, as streams below it belong in the
// mini stream, which it does not write.
inline constexpr std::size_t CompoundStreamMinimum = 4096;

// A compound file that holds `stream` alone, named `name`, handed piece by
// piece to `put`. Throws EDataError for a stream too large for it (some
// hundreds of megabytes).
void WriteCompoundFile(std::string_view name, std::string_view stream,
                       const std::function<void(std::string_view)>& put);

}  // namespace tovrell
