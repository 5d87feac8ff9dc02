#pragma once
// The record of a recovery copy (RecoveryCopy.h): a few lines of text naming
// the copy's files, the document's path, the time and the program's process.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovrell {

struct TRecoveryRecord {
  // The file the work was last opened from or saved to; empty for none.
  std::filesystem::path Document;
  // When the copy was written, in milliseconds since 1970 (UTC).
  std::int64_t SavedAt = 0;
  std::uint64_t ProcessId = 0;
  std::string BlocksFile;
  std::string PictureFile;  // empty: the work has no picture

  bool operator==(const TRecoveryRecord&) const = default;
};

// The record's bytes, and back. Decoding takes only what encoding makes, and
// only names of the copy's own files (never a path), so a record changed by
// hand can name nothing outside its folder; nullopt for anything else.
std::string EncodeRecoveryRecord(const TRecoveryRecord& record);
std::optional<TRecoveryRecord> DecodeRecoveryRecord(std::string_view bytes);

// The kinds of file a copy holds; a record names each as "<kind>-<number>.tvl".
inline constexpr std::string_view RecoveryBlocksKind = "blocks";
inline constexpr std::string_view RecoveryPictureKind = "picture";
bool IsRecoveryFileName(std::string_view name, std::string_view kind);

// A record holds a path and a few numbers; anything longer is not one.
inline constexpr std::size_t MaxRecoveryRecordBytes = 64 * 1024;

}  // namespace tovrell
