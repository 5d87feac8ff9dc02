// Any bytes either decode to a document that encodes back to the very same
// bytes, or are refused with one of the reader's own errors.

#include "DocumentCodec.h"
#include "Errors.h"

#include <cstdlib>
#include <cstring>

using namespace tovrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  TDocumentContents contents;
  try {
    contents = tovrell::DecodeDocument(bytes);
  } catch (const EInOutError&) {
    return 0;
  }
  const tovrell::THeadBytes head = tovrell::EncodeDocumentHead(contents.Blocks, contents.Picture);
  const auto& pixels = contents.Picture.Pixels;
  if (head.size() + pixels.size() != size || std::memcmp(head.data(), data, head.size()) != 0 ||
      (!pixels.empty() && std::memcmp(pixels.data(), data + head.size(), pixels.size()) != 0))
    std::abort();
  return 0;
}
