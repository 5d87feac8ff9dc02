/*
 * Opens a zip archive through libzip, from bytes in memory or a file on disk, and hands out its
 * parts for reading in pieces. The archive handle and each part's handle sit in owning pointers
 * whose deleters call libzip, so a throw midway leaks neither. A part holds no share of the
 * archive or its bytes, so the archive has to stay alive while its parts are read. libzip's codes
 * become EDataError texts here, one table for the archive and one for a part.
 */
#include "ZipArchive.h"

#include "DataError.h"
#include "DataSource.h"
#include "OsFile.h"

#include <zip.h>

#include <algorithm>
#include <cctype>

namespace tovrell {

namespace {

// libzip's own words for the rare faults without words of ours.
std::string LibzipText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  // These words follow a colon in the messages, hence the small first letter. The cast is needed
  // because tolower is undefined for a negative char.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string ArchiveFault(int code) {
  switch (code) {
    case ZIP_ER_NOZIP: return "not a zip archive, as .ods and .xlsx spreadsheets are";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return "the zip archive is damaged or cut short";
    case ZIP_ER_MULTIDISK: return "a zip archive split over several files";
    case ZIP_ER_SEEK: return "a spreadsheet cannot be read from a pipe; save it as a file";
    default: return "the zip archive cannot be read: " + LibzipText(code);
  }
}

// Each text reads on from the "name: " that callers put before it.
std::string PartFault(int code) {
  switch (code) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP: return "encrypted (the file has a password); save it without one";
    case ZIP_ER_COMPNOTSUPP: return "compressed in a way this program cannot undo";
    case ZIP_ER_CRC: return "damaged: its checksum is wrong";
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: return "damaged: its compressed data is broken";
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF: return "damaged or cut short";
    default: return LibzipText(code);
  }
}

}  // namespace

bool LooksLikeZip(std::string_view head) { return head.starts_with("PK\x03\x04"); }

void TZipPart::TClose::operator()(zip_file* file) const { zip_fclose(file); }
// Discarding closes the archive without writing anything back.
void TZipArchive::TDiscard::operator()(zip* archive) const { zip_discard(archive); }

TZipPart::TZipPart(zip_file* file, std::string name, std::uint64_t limit)
    : file_(file), name_(std::move(name)), limit_(limit) {}
TZipPart::TZipPart(TZipPart&&) noexcept = default;
TZipPart& TZipPart::operator=(TZipPart&&) noexcept = default;
TZipPart::~TZipPart() = default;

// With a limit of 10 and 10 bytes already out, one more byte is allowed: getting 0 means the part
// ended in time, getting 1 makes 11 and throws.
std::size_t TZipPart::read(char* buffer, std::size_t size) {
  // One byte past the limit is asked for, to tell a part that ends right at
  // it from one that goes on.
  const std::uint64_t allowed = limit_ + 1 - inflated_;
  const zip_int64_t got = zip_fread(file_.get(), buffer, std::min<std::uint64_t>(size, allowed));
  if (got < 0)
    throw EDataError(name_ + ": " + PartFault(zip_error_code_zip(zip_file_get_error(file_.get()))));
  inflated_ += static_cast<std::uint64_t>(got);
  if (inflated_ > limit_) {
    // A limit of 256 << 20 reads "256 MiB", one of 1000 reads "1000 bytes".
    const std::string limit =
        limit_ % (1 << 20) == 0 ? std::to_string(limit_ >> 20) + " MiB" : std::to_string(limit_) + " bytes";
    throw EDataError(name_ + ": more than " + limit +
                     " once inflated; the file is damaged or made to exhaust memory");
  }
  return static_cast<std::size_t>(got);
}

TZipArchive::TZipArchive(const TDataLocation& location) : bytes_(location.bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip* opened = nullptr;
  std::string head;  // the first bytes, to tell a damaged archive from none
  if (bytes_) {
    head = bytes_->substr(0, 4);
    // The 0 leaves the buffer ours to free; libzip reads it in place, so bytes_ must outlive
    // archive_, as its earlier declaration ensures.
    zip_source_t* source = zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &error);
    if (source) {
      opened = zip_open_from_source(source, ZIP_RDONLY, &error);
      // libzip takes over the source only when the open succeeds.
      if (!opened) zip_source_free(source);
    }
  } else {
    // The file opened as every data file is, for the same errors; libzip
    // then opens it for itself.
    head.resize(4);
    head.resize(TOsFile::OpenForReading(location.file).read(head.data(), head.size()));
    int code = 0;
    opened = zip_open(location.file.c_str(), ZIP_RDONLY, &code);
    // For system faults this picks up errno, so nothing may come between it and zip_open.
    zip_error_init_with_code(&error, code);
    if (!opened && (code == ZIP_ER_OPEN || code == ZIP_ER_READ) && zip_error_code_system(&error) != 0)
      FailWithOsError(zip_error_code_system(&error), location.file);
  }
  const int code = zip_error_code_zip(&error);
  zip_error_fini(&error);
  // An archive cut short has lost the directory at its end and gives ZIP_ER_NOZIP; if it still
  // starts with the signature, it is reported as damaged instead.
  if (!opened)
    throw EDataError(ArchiveFault(code == ZIP_ER_NOZIP && LooksLikeZip(head) ? ZIP_ER_INCONS : code));
  archive_.reset(opened);
}

TZipArchive::TZipArchive(TZipArchive&&) noexcept = default;
TZipArchive::~TZipArchive() = default;

bool TZipArchive::has(const std::string& name) const {
  return zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0;
}

TZipPart TZipArchive::open(const std::string& name, std::uint64_t limit) const {
  const zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
  if (index < 0) throw EDataError(name + ": missing from the file");
  zip_stat_t stat;
  // Encryption is looked for before opening, and only where libzip marks the field as filled in.
  if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &stat) == 0 &&
      (stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
    throw EDataError(name + ": " + PartFault(ZIP_ER_NOPASSWD));
  zip_file* file = zip_fopen_index(archive_.get(), static_cast<zip_uint64_t>(index), 0);
  if (!file) throw EDataError(name + ": " + PartFault(zip_error_code_zip(zip_get_error(archive_.get()))));
  return TZipPart(file, name, limit);
}

}  // namespace tovrell
