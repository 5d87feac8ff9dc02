#pragma once
// The one way the program writes a file: documents, the desktop registration
// files and the command-line tool's outputs all go through it, so they share
// one policy. The bytes go to a temporary file beside the target, are synced,
// and replace the target only once complete; a symbolic link is written
// through, an existing file keeps its mode and owner, a new one gets the
// mode any new file gets (the umask applies). Devices and pipes are written
// in place. A failure throws EInOutError and leaves the target as it was.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace tovrell {

// Writes the concatenation of `parts`.
void WriteFileAtomically(const std::filesystem::path& path,
                         std::span<const std::span<const std::uint8_t>> parts);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tovrell
