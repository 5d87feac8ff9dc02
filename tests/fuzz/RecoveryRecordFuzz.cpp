// Any bytes either decode to a record that names only files of its own
// folder and reads back the same once written again, or are refused.

#include "RecoveryRecord.h"

#include <cstdlib>
#include <string_view>

using namespace tovrell;

namespace {
bool NamesAFileOfItsFolder(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != "." &&
         name != "..";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<TRecoveryRecord> record =
      DecodeRecoveryRecord(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!record) return 0;
  if (record->BlocksFile.empty() || !NamesAFileOfItsFolder(record->BlocksFile) ||
      !NamesAFileOfItsFolder(record->PictureFile))
    std::abort();
  if (DecodeRecoveryRecord(EncodeRecoveryRecord(*record)) != record) std::abort();
  return 0;
}
