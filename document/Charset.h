#pragma once
// The character sets contacts were written in before everything was UTF-8,
// each read as UTF-8: what a vCard 2.1's CHARSET names.

#include <optional>
#include <string>
#include <string_view>

namespace tovrell {

enum class TCharset { Utf8, Windows1251, Windows1252, Koi8R, Latin1 };

// The set by its MIME name or a common alias, in any case: "UTF-8",
// "US-ASCII" (read as UTF-8, which it is part of), "windows-1251" or
// "cp1251", "windows-1252", "KOI8-R", "ISO-8859-1" or "latin1". nullopt for
// any other.
std::optional<TCharset> CharsetNamed(std::string_view name);

// Appends `bytes` of `charset` to `out` as UTF-8. UTF-8 is appended as it
// is: check it with IsUtf8.
void AppendAsUtf8(TCharset charset, std::string_view bytes, std::string& out);

}  // namespace tovrell
