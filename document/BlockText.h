#pragma once
// What a block's text may be and how the memo's lines come from block 10's
// bytes. A block stores at most 255 Windows-1251 bytes; the editors refuse
// any edit whose result would not be stored whole, so nothing is ever cut
// and what the window shows is what a saved document keeps.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovrell {

// Block 10's lines as the memo shows them, the preview and the print draw
// them: the stored bytes broken at CR LF, at a lone CR and at a lone LF. A
// text that ends in a line break has no line after it; an empty text has none.
std::vector<std::string_view> MemoLines(std::string_view stored);

// The bytes a block stores for a single-line editor's text (UTF-8), taken as
// it stands, or nothing when the block could not keep it whole: a character
// Windows-1251 lacks, or more than 255 bytes.
std::optional<std::string> EditorTextBytes(std::string_view utf8);

// The bytes block 10 stores once its memo reads `edited` (UTF-8, '\n' between
// lines), given the bytes it stored before the edit, or nothing when the block
// could not keep the result whole. What the edit left alone keeps its bytes,
// so a lone CR or LF read from a file stays one byte; a line break the edit
// brings in is stored as CR LF.
std::optional<std::string> MemoTextBytes(std::string_view stored, std::string_view edited);

// A whole text given to block `block` (1..10) at once, from a script or a
// mail merge rather than an editor: its bytes, or why the block refuses it
// ("holds a line break", "cannot hold "ä" (U+00E4) in Windows-1251", "is 300
// bytes long in Windows-1251, at most 255 fit"). Blocks 1 to 9 take one
// line; in block 10 any line break (CR LF, CR or LF) is one line break of the
// memo, kept as `storedBefore` kept it where it came from there and stored as
// CR LF where it is new.
struct TBlockText {
  std::string bytes;
  std::string refusal;  // empty when the block takes the text
};
TBlockText BlockTextFor(int block, std::string_view storedBefore, std::string_view utf8);

}  // namespace tovrell
