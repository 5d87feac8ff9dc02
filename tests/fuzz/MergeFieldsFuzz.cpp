// Any text either splits into literal pieces and fields that, written back
// with their braces doubled, give the very same text, or is refused with the
// merge's own error; a row merged into it is what the block's rules allow.

#include "BlockText.h"
#include "MailMerge.h"

#include <cstdlib>
#include <string>

using namespace tovrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TFieldPart> parts;
  try {
    parts = ParseFields(text);
  } catch (const EMergeError&) {
    return 0;
  }
  std::string written;
  std::vector<std::string> columns;
  for (const TFieldPart& part : parts) {
    if (part.isField) {
      written += "{" + part.text + "}";
      columns.push_back(part.text);
      continue;
    }
    for (const char c : part.text) written += c == '{' || c == '}' ? std::string(2, c) : std::string(1, c);
  }
  if (written != text) std::abort();

  // The text as block 1's and block 10's template, each column's value its
  // own name.
  TBlocks blocks;
  blocks[1].Text.assign(text);
  blocks[10].Text.assign(text);
  try {
    const TMailMerge merge(blocks, columns);
    const TMailMerge::TResult result = merge.fill(1, columns);
    if (result.errors.empty() && !merge.hasFields() && result.blocks[1].Text.view() != blocks[1].Text.view())
      std::abort();
    // A row that merges shows merged texts its blocks can lay out.
    if (result.errors.empty() && merge.hasFields() &&
        (!MergedTextRefusal(1, result.texts[0]).empty() || !MergedTextRefusal(10, result.texts[9]).empty()))
      std::abort();
  } catch (const EMergeError&) {
    // The template's bytes are Windows-1251; read as such they may hold braces
    // the UTF-8 reading did not.
  }
  return 0;
}
