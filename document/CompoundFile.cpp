/*
 * Reads named streams out of a compound file in memory and writes a file that holds one. The
 * constructor checks the header, then loads the allocation table, then the directory, and that
 * order counts, as the directory is itself a chain through the table. A lookup goes from find()
 * over the top entries to read(), which has chain() list the sectors and joins their bytes.
 * Streams under miniCutoff_ are cut from the root entry's stream instead of the file's sectors.
 * WriteCompoundFile shares no state with the reader.
 */
#include "CompoundFile.h"

#include "DataError.h"

#include <algorithm>
#include <cctype>

namespace tovrell {

namespace {

constexpr std::uint32_t EndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t FreeSector = 0xFFFFFFFF;
constexpr std::uint32_t TableSector = 0xFFFFFFFD;
constexpr std::uint32_t NoEntry = 0xFFFFFFFF;
constexpr std::size_t HeaderSize = 512;
constexpr std::size_t HeaderTableIds = 109;
constexpr std::size_t EntrySize = 128;
constexpr std::uint32_t MiniSectorSize = 64;
constexpr std::uint8_t StorageEntry = 1;
constexpr std::uint8_t StreamEntry = 2;
constexpr std::uint8_t RootEntry = 5;

[[noreturn]] void CutShort() { throw EDataError("the file is cut short"); }
[[noreturn]] void Broken() { throw EDataError("the file's structure is broken"); }
// A sector number the file does not reach: past its end (the file was cut
// short) or one of the marks that are no sector at all.
[[noreturn]] void Unreachable(std::uint32_t id) {
  if (id < 0xFFFFFFFA) CutShort();
  Broken();
}

// Little-endian whatever the machine's byte order, and 0 when the four bytes are not all there.
// That zero is what makes a sector cut off by the end of the file read as padded.
std::uint32_t U32At(std::string_view bytes, std::size_t at) {
  if (at + 4 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

std::uint16_t U16At(std::string_view bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The entry's name where it is ASCII (the only names looked for), else empty.
std::string AsciiName(std::string_view entry) {
  // The length counts bytes, with the two of the closing zero. "Root Entry" has 10 characters and
  // so a length of 22, which makes 11 units, and the loop takes the first 10.
  const std::uint16_t length = U16At(entry, 64);
  if (length < 2 || length > 64 || length % 2 != 0) return {};
  std::string name;
  for (std::size_t i = 0; i + 1 < length / 2u; ++i) {
    const std::uint16_t c = U16At(entry, 2 * i);
    if (c == 0 || c >= 128) return {};
    name += static_cast<char>(c);
  }
  return name;
}

}  // namespace

TCompoundFile::TCompoundFile(std::string_view bytes) : bytes_(bytes) {
  if (bytes_.size() < HeaderSize) CutShort();
  if (!bytes_.starts_with(CompoundFileSignature)) Broken();
  const std::uint16_t shift = U16At(bytes_, 30);
  if (U16At(bytes_, 28) != 0xFFFE || (shift != 9 && shift != 12) || U16At(bytes_, 32) != 6) Broken();
  sectorSize_ = 1u << shift;
  version3_ = shift == 9;
  // A last sector that the file holds only in part reads as if padded with
  // zeros; a stream that needs the missing part is refused as cut short.
  if (bytes_.size() > sectorSize_)
    sectorCount_ = static_cast<std::uint32_t>((bytes_.size() - 1) / sectorSize_);
  miniCutoff_ = U32At(bytes_, 56);
  readTable();
  readDirectory();
}

std::uint32_t TCompoundFile::u32(std::size_t at) const { return U32At(bytes_, at); }

// Sector 0 follows the header, which takes up a whole sector's room, so with 512-byte sectors id 2
// starts at byte 1536. The offset is worked out in 64 bits because a large id would wrap in 32.
// The last sector may come back shorter than sectorSize_, and callers have to allow for it.
std::string_view TCompoundFile::sector(std::uint32_t id) const {
  const std::uint64_t at = (std::uint64_t{id} + 1) * sectorSize_;
  if (id >= sectorCount_ || at >= bytes_.size()) CutShort();
  return bytes_.substr(static_cast<std::size_t>(at), sectorSize_);
}

void TCompoundFile::readTable() {
  const std::uint32_t tableSectors = u32(44);
  // Each sector of the table is a sector of the file, used once.
  if (tableSectors > sectorCount_) CutShort();
  std::vector<std::uint32_t> ids;
  ids.reserve(tableSectors);
  for (std::size_t i = 0; i < HeaderTableIds && ids.size() < tableSectors; ++i)
    ids.push_back(u32(76 + 4 * i));
  std::vector<bool> seen(sectorCount_);
  // Ids beyond the header's 109 stand in further sectors, linked one to the next. The last four
  // bytes of such a sector are the link, so one of 512 bytes holds 127 ids and one of 4096 holds
  // 1023.
  std::uint32_t next = u32(68);
  const std::uint32_t perSector = sectorSize_ / 4 - 1;
  while (ids.size() < tableSectors) {
    if (next >= sectorCount_) Unreachable(next);
    if (seen[next]) Broken();
    seen[next] = true;
    const std::string_view more = sector(next);
    for (std::uint32_t i = 0; i < perSector && ids.size() < tableSectors; ++i)
      ids.push_back(U32At(more, 4 * i));
    next = U32At(more, 4 * perSector);
  }
  std::fill(seen.begin(), seen.end(), false);
  table_.reserve(std::size_t{tableSectors} * (sectorSize_ / 4));
  for (const std::uint32_t id : ids) {
    if (id >= sectorCount_) Unreachable(id);
    if (seen[id]) Broken();
    seen[id] = true;
    const std::string_view part = sector(id);
    for (std::uint32_t i = 0; i < sectorSize_ / 4; ++i) table_.push_back(U32At(part, 4 * i));
  }
}

std::vector<std::uint32_t> TCompoundFile::chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                                std::uint32_t count) const {
  std::vector<std::uint32_t> sectors;
  std::vector<bool> seen(count);
  for (std::uint32_t id = start; id != EndOfChain; id = table[id]) {
    // This has to come before the loop's step reads table[id]. A number past the table is a broken
    // link, while one the table covers but count does not points past the data there is.
    if (id >= table.size()) Broken();
    if (id >= count) Unreachable(id);
    if (seen[id]) Broken();
    seen[id] = true;
    sectors.push_back(id);
  }
  return sectors;
}

void TCompoundFile::readDirectory() {
  std::vector<std::string_view> raw;
  for (const std::uint32_t id : chain(u32(48), table_, sectorCount_)) {
    const std::string_view part = sector(id);
    // A partial entry at the end of a cut sector is dropped, so every view in raw is 128 bytes
    // long and the fixed offsets below lie inside it.
    for (std::size_t at = 0; at + EntrySize <= part.size(); at += EntrySize)
      raw.push_back(part.substr(at, EntrySize));
  }
  if (raw.empty()) Broken();
  // Three links are kept per entry: left at 3 * i, right at 3 * i + 1 and child at 3 * i + 2. The
  // root is entry 0, so links[2] is the top of its tree.
  std::vector<std::uint32_t> links(raw.size() * 3);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::string_view entry = raw[i];
    TEntry parsed;
    parsed.name = AsciiName(entry);
    parsed.type = static_cast<std::uint8_t>(entry[66]);
    parsed.start = U32At(entry, 116);
    // Version 3 files may leave garbage in the upper half of the size.
    parsed.size = U32At(entry, 120) | (version3_ ? 0 : std::uint64_t{U32At(entry, 124)} << 32);
    entries_.push_back(std::move(parsed));
    for (std::size_t k = 0; k < 3; ++k) links[3 * i + k] = U32At(entry, 68 + 4 * k);
  }
  if (entries_[0].type != RootEntry) Broken();
  // The root's children form a tree through their left and right links.
  std::vector<bool> seen(raw.size());
  std::vector<std::uint32_t> pending{links[2]};
  while (!pending.empty()) {
    // An explicit stack stands in for recursion, so a tree that leans to one side cannot exhaust
    // the call stack. Child links of other storages are not followed, which keeps their streams
    // out of top_.
    const std::uint32_t id = pending.back();
    pending.pop_back();
    if (id == NoEntry) continue;
    if (id >= raw.size() || seen[id] || id == 0) Broken();
    seen[id] = true;
    if (entries_[id].type == StreamEntry || entries_[id].type == StorageEntry) top_.push_back(id);
    pending.push_back(links[3 * id]);
    pending.push_back(links[3 * id + 1]);
  }
}

const TCompoundFile::TEntry* TCompoundFile::find(std::string_view name) const {
  for (const std::size_t id : top_)
    if (entries_[id].type == StreamEntry && SameName(entries_[id].name, name)) return &entries_[id];
  return nullptr;
}

bool TCompoundFile::has(std::string_view name) const { return find(name) != nullptr; }

std::string TCompoundFile::read(std::uint32_t start, std::uint64_t size, bool mini) const {
  std::string miniStream;
  std::vector<std::uint32_t> sectors;
  std::uint32_t unit = sectorSize_;
  if (mini) {
    // Small streams live in 64-byte pieces of the root's own stream, chained
    // through a table of their own.
    miniStream = read(entries_[0].start, entries_[0].size, false);
    std::vector<std::uint32_t> miniTable;
    for (const std::uint32_t id : chain(u32(60), table_, sectorCount_)) {
      const std::string_view part = sector(id);
      for (std::uint32_t i = 0; i < sectorSize_ / 4; ++i) miniTable.push_back(U32At(part, 4 * i));
    }
    unit = MiniSectorSize;
    sectors = chain(start, miniTable, static_cast<std::uint32_t>(miniStream.size() / MiniSectorSize));
  } else {
    sectors = chain(start, table_, sectorCount_);
  }
  // Checked before the reserve, so a size the chain cannot fill never turns into an allocation.
  if (std::uint64_t{sectors.size()} * unit < size) Broken();
  std::string data;
  data.reserve(static_cast<std::size_t>(size));
  for (const std::uint32_t id : sectors) {
    // A chain may be longer than the size needs, and its surplus is left unread. A size of 5000
    // takes 4096 bytes from the first 4096-byte sector and 904 from the second.
    if (data.size() >= size) break;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(unit, size - data.size()));
    const std::string_view part =
        mini ? std::string_view(miniStream).substr(std::size_t{id} * MiniSectorSize, MiniSectorSize)
             : sector(id);
    if (part.size() < want) CutShort();
    data.append(part.substr(0, want));
  }
  return data;
}

std::optional<std::string> TCompoundFile::stream(std::string_view name) const {
  const TEntry* entry = find(name);
  if (!entry) return std::nullopt;
  return read(entry->start, entry->size, entry->size < miniCutoff_);
}

namespace {

constexpr std::uint32_t WrittenSectorSize = 4096;
constexpr std::uint32_t IdsPerSector = WrittenSectorSize / 4;

void PutU16(std::string& to, std::size_t at, std::uint16_t value) {
  to[at] = static_cast<char>(value & 0xFF);
  to[at + 1] = static_cast<char>(value >> 8);
}

void PutU32(std::string& to, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) to[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The buffer must be filled with zeros beforehand, as the name's closing zero is not written here.
// A name can have up to 31 characters, since two bytes for each and the closing zero have to fit
// the 64 bytes before the length.
void PutEntry(std::string& to, std::size_t at, std::string_view name, std::uint8_t type, std::uint32_t child,
              std::uint32_t start, std::uint64_t size) {
  for (std::size_t i = 0; i < name.size(); ++i) PutU16(to, at + 2 * i, static_cast<unsigned char>(name[i]));
  PutU16(to, at + 64, static_cast<std::uint16_t>(2 * (name.size() + 1)));
  to[at + 66] = static_cast<char>(type);
  to[at + 67] = 1;  // black, as a tree of one is
  PutU32(to, at + 68, NoEntry);
  PutU32(to, at + 72, NoEntry);
  PutU32(to, at + 76, child);
  PutU32(to, at + 116, start);
  PutU32(to, at + 120, static_cast<std::uint32_t>(size));
  PutU32(to, at + 124, static_cast<std::uint32_t>(size >> 32));
}

}  // namespace

void WriteCompoundFile(std::string_view name, std::string_view stream,
                       const std::function<void(std::string_view)>& put) {
  // Version 4 sectors keep the table within the header's 109 entries for
  // streams of up to 400 MB.
  const std::uint64_t size = std::max<std::uint64_t>(stream.size(), CompoundStreamMinimum);
  const std::uint64_t streamSectors = (size + WrittenSectorSize - 1) / WrittenSectorSize;
  // The table must cover its own sectors and the directory's as well as the stream's. With 1022
  // stream sectors one table sector is just enough, for 1024 ids; a 1023rd makes 1025 and brings
  // in a second.
  std::uint64_t tableSectors = 1;
  while (tableSectors * IdsPerSector < tableSectors + 1 + streamSectors) ++tableSectors;
  if (tableSectors > HeaderTableIds) throw EDataError("the workbook is too large to read");
  const auto tables = static_cast<std::uint32_t>(tableSectors);
  const std::uint32_t directory = tables;

  std::string header(WrittenSectorSize, '\0');
  header.replace(0, CompoundFileSignature.size(), CompoundFileSignature);
  PutU16(header, 24, 0x3E);
  PutU16(header, 26, 4);
  PutU16(header, 28, 0xFFFE);
  PutU16(header, 30, 12);
  PutU16(header, 32, 6);
  PutU32(header, 40, 1);
  PutU32(header, 44, tables);
  PutU32(header, 48, directory);
  PutU32(header, 56, 4096);
  PutU32(header, 60, EndOfChain);
  PutU32(header, 68, EndOfChain);
  for (std::uint32_t i = 0; i < HeaderTableIds; ++i) PutU32(header, 76 + 4 * i, i < tables ? i : FreeSector);

  std::string table(std::size_t{tables} * WrittenSectorSize, '\0');
  const std::uint64_t used = tableSectors + 1 + streamSectors;
  // A 10000-byte stream takes 3 sectors: id 0 is the table, 1 the directory and its own end of
  // chain, 2 leads to 3, 3 to 4, and 4 ends the chain. The other ids up to 1023 are free.
  for (std::uint64_t id = 0; id < std::uint64_t{tables} * IdsPerSector; ++id) {
    std::uint32_t next = FreeSector;
    if (id < tables)
      next = TableSector;
    else if (id == directory || id + 1 == used)
      next = EndOfChain;
    else if (id < used)
      next = static_cast<std::uint32_t>(id + 1);
    PutU32(table, static_cast<std::size_t>(4 * id), next);
  }

  std::string entries(WrittenSectorSize, '\0');
  PutEntry(entries, 0, "Root Entry", RootEntry, 1, EndOfChain, 0);
  // The padded size is recorded, not the stream's own, since a size under 4096 would send a reader
  // to the mini stream.
  PutEntry(entries, EntrySize, name, StreamEntry, NoEntry, directory + 1, size);
  // Zero would be a link to the root, so the unused entries need the mark for no link.
  for (std::size_t at = 2 * EntrySize; at < entries.size(); at += EntrySize)
    for (std::size_t link = 68; link < 80; link += 4) PutU32(entries, at + link, NoEntry);

  put(header);
  put(table);
  put(entries);
  put(stream);
  // Fills the last sector, and more for a short stream: 100 bytes get 3996 zeros. A stream of 8192
  // bytes makes this an empty piece, so the callback must accept one.
  put(std::string(static_cast<std::size_t>(streamSectors * WrittenSectorSize - stream.size()), '\0'));
}

}  // namespace tovrell
