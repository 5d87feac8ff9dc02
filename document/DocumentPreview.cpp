#include "DocumentPreview.h"

#include "DocumentFile.h"
#include "Errors.h"
#include "OsFile.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovrell {

namespace fs = std::filesystem;

namespace {

// The picture is read in slices of whole pixels, so no pixel is ever split
// between two slices.
constexpr std::size_t SlicePixels = std::size_t{1} << 16;

// Which of `count` source positions stands for each of `kept` positions.
std::vector<std::uint64_t> NearestPositions(std::int32_t count, std::int32_t kept) {
  std::vector<std::uint64_t> positions(static_cast<std::size_t>(kept));
  for (std::int32_t i = 0; i < kept; ++i)
    positions[static_cast<std::size_t>(i)] = (std::uint64_t{2} * static_cast<std::uint64_t>(i) + 1) *
                                             static_cast<std::uint64_t>(count) /
                                             (std::uint64_t{2} * static_cast<std::uint64_t>(kept));
  return positions;
}

}  // namespace

TDocumentContents ReadDocumentScaledDown(const fs::path& path, int maxWidth, int maxHeight) {
  // A pipe or device would already make opening it wait.
  std::error_code statusError;
  const fs::file_status status = fs::status(path, statusError);
  if (!statusError && fs::exists(status) && !fs::is_regular_file(status))
    throw EInOutError(TIoError::AccessDenied);

  TOsFile file = TOsFile::OpenForReading(path);
  TDocumentHead head;
  if (!ReadCheckedHead(file, head)) throw EInOutError(TIoError::AccessDenied);

  TDocumentContents contents{head.Blocks, {}};
  if (head.pictureBytes() == 0) return contents;
  TPicture& picture = contents.Picture;
  picture.Width = std::clamp(head.Width, 0, std::max(maxWidth, 0));
  picture.Height = std::clamp(head.Height, 0, std::max(maxHeight, 0));
  if (picture.empty()) return {head.Blocks, {}};
  picture.Pixels.resize(picture.byteCount());

  // The kept pixels' places in the picture, in the order the file holds them.
  const std::vector<std::uint64_t> columns = NearestPositions(head.Width, picture.Width);
  const std::vector<std::uint64_t> rows = NearestPositions(head.Height, picture.Height);
  const std::uint64_t width = static_cast<std::uint64_t>(head.Width);
  std::size_t row = 0;
  std::size_t column = 0;
  std::uint8_t* out = picture.Pixels.data();
  std::vector<std::uint8_t> slice(3 * SlicePixels);
  for (std::uint64_t first = 0; row < rows.size();) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(SlicePixels, head.pictureBytes() / 3 - first));
    if (file.read(slice.data(), 3 * wanted) != 3 * wanted)
      throw EInOutError(TIoError::ReadBeyondEndOfFile);  // the file shrank under us
    const std::uint64_t end = first + wanted;
    for (std::uint64_t at; row < rows.size() && (at = rows[row] * width + columns[column]) < end;) {
      std::copy_n(slice.data() + 3 * (at - first), 3, out);
      out += 3;
      if (++column == columns.size()) {
        column = 0;
        ++row;
      }
    }
    first = end;
  }
  return contents;
}

}  // namespace tovrell
