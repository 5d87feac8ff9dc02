#pragma once
// The one way the program writes a file: documents, the desktop registration
// files and the command-line tool's outputs all go through it, so they share
// one policy. The bytes go to a temporary file beside the target, are synced,
// and replace the target only once complete; the folder is synced after.
// A symbolic link is written through, also one to a file that does not exist
// yet: the link stays and the file it names gets the bytes. An existing file
// keeps its mode and owner (on Windows its security, attributes and streams),
// a new one gets the mode any new file gets (0666 less the umask). Where the
// folder refuses the temporary file or the replacement, an existing file is
// written where it stands: the new bytes, synced, then the file cut to their
// length. Devices and pipes are written in place. A failure throws
// EInOutError and, but for that in-place case, leaves the target as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace tovrell {

// Contents too large to hold in memory at once (a long PDF, say), produced
// piece by piece: each call hands every piece, in order, to its argument.
// It may be called more than once and must then produce the same bytes.
using TPieces = std::function<void(const std::function<void(std::span<const std::uint8_t>)>& piece)>;

// Writes the concatenation of `parts`.
void WriteFileAtomically(const std::filesystem::path& path,
                         std::span<const std::span<const std::uint8_t>> parts);
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);
void WriteFileAtomically(const std::filesystem::path& path, const TPieces& pieces);

class TOsFile;
// Writes to a file that is already open (standard output, say) where it
// stands, and flushes it as far as it can be.
void WriteOpenFile(TOsFile& file, std::span<const std::span<const std::uint8_t>> parts);
void WriteOpenFile(TOsFile& file, std::string_view bytes);
void WriteOpenFile(TOsFile& file, const TPieces& pieces);

}  // namespace tovrell
