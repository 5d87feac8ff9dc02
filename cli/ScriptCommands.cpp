/*
 * Changes a loaded document from command options or from JSON and writes it once everything has
 * passed. SetCommand and ApplyCommand differ only in how they read their input: both feed a
 * TChanges, which edits the document in memory and collects the failures of single fields. Calling
 * its check() before WriteDocumentOutput is what keeps a partly changed document from being
 * written. Malformed options, unparsable JSON and an unreadable picture are not collected; they
 * throw at once, also before the write.
 */
#include "ScriptCommands.h"

#include "PictureFile.h"
#include "BlockText.h"
#include "CodePage.h"
#include "FontDescription.h"
#include "LiveFont.h"
#include "OsFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>

namespace tovrell {

// The limits are spelled out as plain text here and in some messages below, so a change to
// BlockCount or to the range of tops has to be carried into them by hand.
const char* const SetUsage =
    "DOC.tvl [-o OUT.tvl] [--text N=TEXT] [--align N=left|center|right] [--top N=Y] [--font N=FONT] "
    "[--picture FILE|none]...";
const char* const SetSummary =
    "change blocks 1 to 10 and the picture, in place or into OUT; TEXT is UTF-8 (a line break in block 10 "
    "is stored as CR LF; blocks 1-9 take one line); Y is 101 to 614; FONT is "
    "FACE[,SIZE][,bold][,italic][,underline][,strikeout][,#RRGGBB][,charset=N], e.g. "
    "\"Liberation Serif,14,bold,#1F3A93\": an empty FACE keeps the face, the styles named are on and the "
    "others off, a size (points), colour or character set left out stays";
const char* const ApplySummary =
    "apply changes written as JSON of the shape dump prints, any subset of blocks (by \"number\") and "
    "fields; \"picture\": {\"file\": PATH} loads a picture and null removes it, its width and height are "
    "not changes";

namespace {

// Changes are made on a copy; a failure leaves nothing half done, and every
// failure is reported, not just the first.
class TChanges {
 public:
  // Keeps a reference, so the document must outlive this object, and the edits show in the
  // caller's own variable.
  explicit TChanges(TDocument& doc) : doc_(doc) {}

  // Only records the failure and returns, so the caller goes on to the next change. Block 0 stands
  // for a failure that belongs to no block and gets no prefix.
  void fail(int block, const std::string& why) {
    errors_.push_back((block > 0 ? "block " + std::to_string(block) + ": " : std::string()) + why);
  }
  // Throws every failure at once.
  void check() const {
    if (errors_.empty()) return;
    std::string all;
    for (const std::string& e : errors_) all += (all.empty() ? "" : "\n") + e;
    throw std::runtime_error(all + "\nnothing was written");
  }

  // `storedBefore` is text already in stored form, which BlockTextFor weighs against the new UTF-8
  // text; `set` has none and passes it empty. On a refusal the block keeps its old text.
  void text(int k, std::string_view storedBefore, std::string_view utf8) {
    const TBlockText text = BlockTextFor(k, storedBefore, utf8);
    if (!text.refusal.empty()) return fail(k, "the text " + text.refusal);
    doc_.Blocks[k].Text.assign(text.bytes);
  }
  void align(int k, std::int32_t align) {
    if (align < AlignLeft || align > AlignRight)
      return fail(k, "the alignment is left, center or right (1 to 3)");
    SetAlign(doc_.Blocks[k], align);
  }
  // Takes 64 bits so that the range is tested before narrowing: 4294967397 is refused here, where
  // a cast made first would wrap it to 101, a valid top.
  void top(int k, std::int64_t top) {
    if (top < MinTop || top > MaxTop)
      return fail(k, "the top " + std::to_string(top) + " is outside " + std::to_string(MinTop) + " to " +
                         std::to_string(MaxTop) + ", where the Up and Down buttons keep a block");
    doc_.Blocks[k].Top = static_cast<std::int32_t>(top);
  }
  void font(int k, std::string_view description) {
    // The exception becomes a recorded failure, so a bad font does not hide problems in the
    // changes after it.
    try {
      ApplyFontDescription(description, doc_.Blocks[k].Font);
    } catch (const EFontDescription& e) {
      fail(k, std::string("the font: ") + e.what());
    }
  }
  // The word "none" is tested before any file is looked for, so a file of that name has to be
  // given as ./none. A file that cannot be read throws straight out of here instead of joining the
  // list.
  void picture(const std::string& file) {
    if (file == "none") {
      doc_.Picture = TPicture{};
      return;
    }
    doc_.Picture = ReadPictureFile(file);
  }

  // For changes that write a field directly, as ApplyFont does; those must report bad values
  // through fail() themselves.
  TDocument& doc() { return doc_; }

 private:
  TDocument& doc_;
  std::vector<std::string> errors_;
};

// The whole text has to be the number: "12px" stops at the p and is refused, as are a leading
// space, a plus sign and a value too large for 64 bits.
bool ParseInt(std::string_view text, std::int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// "N=VALUE" with N a block number.
std::pair<int, std::string> BlockValue(const std::string& option, const std::string& arg) {
  // Splits at the first equals sign only, so the value may hold more of them: "3=a=b" is block 3
  // with "a=b". "3=" is accepted too and gives an empty value.
  const std::size_t eq = arg.find('=');
  std::int64_t k = 0;
  if (eq == std::string::npos || !ParseInt(std::string_view(arg).substr(0, eq), k) || k < 1 || k > BlockCount)
    throw UsageError(option + " takes N=VALUE with N a block from 1 to 10, not " + arg);
  return {static_cast<int>(k), arg.substr(eq + 1)};
}

// 0 means the name is not known; callers rely on it not being one of the alignments. Names are
// matched in lower case only.
std::int32_t AlignNamed(const std::string& name) {
  if (name == "left") return AlignLeft;
  if (name == "center" || name == "centre") return AlignCenter;
  if (name == "right") return AlignRight;
  return 0;
}

// Without --output the result goes back over the input document.
TFileArgument OutputOf(const CommandArguments& args) { return args.bytesOf("--output", args.positionals[0]); }

}  // namespace

TPicture ReadPictureFile(const std::string& path) {
  try {
    // Opened first for the system's reason alone, worded as for every other input.
    TOsFile::OpenForReading(path);
    // The path arrives as bytes and decodeName reads them in the system's file name encoding, not
    // necessarily UTF-8.
    return LoadPictureFile(QFile::decodeName(QByteArray::fromStdString(path)));
  } catch (...) {
    ThrowCannotRead(path);
  }
}

int SetCommand(const CommandArguments& args) {
  TDocument doc = LoadDocument(args.positionals[0]);
  TChanges changes(doc);
  bool changed = false;
  // Options are applied in the order given, so the last of two for the same field wins. With
  // "--text 3=Hello --top 3=700" the text is set in memory, 700 is recorded as outside 101 to 614,
  // and check() below then stops the write.
  for (const auto& [option, value] : args.ordered) {
    // Naming an output is not a change, so a command with nothing else is still refused below.
    if (option == "--output") continue;
    changed = true;
    if (option == "--picture") {
      changes.picture(value);
      continue;
    }
    const auto [k, v] = BlockValue(option, value);
    if (option == "--text") {
      changes.text(k, {}, v);
    } else if (option == "--align") {
      const std::int32_t align = AlignNamed(v);
      // An unknown name is a mistake in the command line and ends it at once, unlike the failures
      // TChanges collects.
      if (align == 0) throw UsageError("--align takes left, center or right, not " + v);
      changes.align(k, align);
    } else if (option == "--top") {
      std::int64_t top = 0;
      if (!ParseInt(v, top)) throw UsageError("--top takes a number of pixels, not " + v);
      changes.top(k, top);
    } else if (option == "--font") {
      changes.font(k, v);
    }
  }
  if (!changed) throw UsageError("no change given");
  changes.check();
  WriteDocumentOutput(OutputOf(args), doc);
  return 0;
}

namespace {

// A JSON number that is a whole number within `least`..`most`, or a boolean
// for a style.
bool WholeNumber(const QJsonValue& value, std::int64_t least, std::int64_t most, std::int64_t& out) {
  // true counts as 1 and false as 0, and the caller's range still applies.
  if (value.isBool()) {
    out = value.toBool() ? 1 : 0;
    return least <= out && out <= most;
  }
  if (!value.isDouble()) return false;
  const double d = value.toDouble();
  // Truncating must not alter the value: 2.5 becomes 2 and is refused, while 14.0 equals 14 and
  // passes.
  if (d != static_cast<double>(static_cast<std::int64_t>(d))) return false;
  // Set before the range is tested, so `out` may be used only when the result is true.
  out = static_cast<std::int64_t>(d);
  return least <= out && out <= most;
}

// Writes straight into the block's font record, field by field. Fields not named keep their
// values, and a bad one is recorded while the rest are still applied.
void ApplyFont(TChanges& changes, int k, const QJsonObject& font) {
  TFontRecord& record = changes.doc().Blocks[k].Font;
  constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t Int32Max = std::numeric_limits<std::int32_t>::max();
  for (auto it = font.begin(); it != font.end(); ++it) {
    const std::string key = it.key().toStdString();
    std::int64_t n = 0;
    // Leaves the value in `n` on success and records the failure otherwise, so the branches below
    // need only test the result.
    const auto number = [&](std::int64_t least, std::int64_t most) {
      if (WholeNumber(it.value(), least, most, n)) return true;
      changes.fail(k, "the font's " + key + " must be a whole number from " + std::to_string(least) + " to " +
                          std::to_string(most));
      return false;
    };
    if (key == "name") {
      if (!it.value().isString()) {
        changes.fail(k, "the font's name must be a string");
        continue;
      }
      const QByteArray name = it.value().toString().toUtf8();
      try {
        record.Name.assign(StoredFaceName(std::string_view(name.constData(), name.size())));
      } catch (const EFontDescription& e) {
        changes.fail(k, std::string("the font: ") + e.what());
      }
    } else if (key == "charset") {
      if (number(0, 255)) record.Charset = static_cast<std::uint8_t>(n);
    } else if (key == "color") {
      if (number(Int32Min, Int32Max)) record.Color = static_cast<std::int32_t>(n);
    } else if (key == "height") {
      if (number(Int32Min, Int32Max)) record.Height = static_cast<std::int32_t>(n);
    } else if (key == "size") {
      // A size that fails here or in CheckFontPoints skips the rest of the branch, so no height is
      // derived from it.
      if (!number(Int32Min, Int32Max)) continue;
      try {
        CheckFontPoints(n);
      } catch (const EFontDescription& e) {
        changes.fail(k, std::string("the font: ") + e.what());
        continue;
      }
      record.Size = static_cast<std::int32_t>(n);
      // Size and height are one value; a size alone brings its height.
      if (!font.contains(QStringLiteral("height"))) {
        TFont sized;
        sized.setSize(record.Size);
        record.Height = sized.height();
      }
    } else if (key == "bold" || key == "italic" || key == "underline" || key == "strikeOut") {
      if (!number(0, 1)) continue;
      // The last case needs no test of its own, because the condition above admits just these four
      // names.
      std::uint8_t& style = key == "bold"        ? record.Bold
                            : key == "italic"    ? record.Italic
                            : key == "underline" ? record.Underline
                                                 : record.StrikeOut;
      style = static_cast<std::uint8_t>(n);
    } else {
      // An unknown key is a failure, so a misspelt field is reported instead of being silently
      // ignored.
      changes.fail(k, "the font has no field \"" + key + "\"");
    }
  }
}

void ApplyBlock(TChanges& changes, const QJsonValue& value) {
  const QJsonObject block = value.toObject();
  std::int64_t k = 0;
  // The number is fetched before the other fields, since their failures name the block. A value
  // that is not an object cannot be tied to a block and is reported under 0.
  if (!value.isObject() || !WholeNumber(block.value(QStringLiteral("number")), 1, BlockCount, k))
    return changes.fail(0, "each block needs its \"number\", 1 to 10");
  const int n = static_cast<int>(k);
  for (auto it = block.begin(); it != block.end(); ++it) {
    const QString key = it.key();
    std::int64_t number = 0;
    if (key == QLatin1String("number")) continue;
    if (key == QLatin1String("text")) {
      if (!it.value().isString()) {
        changes.fail(n, "the text must be a string");
        continue;
      }
      const QByteArray utf8 = it.value().toString().toUtf8();
      // Only a view of `utf8`, which has to stay alive until changes.text returns.
      const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
      // Line breaks written out exactly (a lone LF, say) are stored as written.
      changes.text(n, CanStoreInCp1251(text) ? Utf8ToCp1251(text) : std::string(), text);
    } else if (key == QLatin1String("align")) {
      // toString gives an empty string for a JSON number, so AlignNamed returns 0 and the numeric
      // form is tried next: "center" is taken by name, 2 as a number.
      const std::int32_t byName = AlignNamed(it.value().toString().toStdString());
      if (byName != 0)
        changes.align(n, byName);
      else if (WholeNumber(it.value(), 0, std::numeric_limits<std::int32_t>::max(), number))
        changes.align(n, static_cast<std::int32_t>(number));
      else
        changes.fail(n, "the alignment is left, center or right (1 to 3)");
    } else if (key == QLatin1String("top")) {
      // Only the type's own range is tested here; the tighter one is left to TChanges::top. So 2.5
      // is reported as not a whole number, and 700 as outside the permitted tops.
      if (WholeNumber(it.value(), std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max(), number))
        changes.top(n, number);
      else
        changes.fail(n, "the top must be a whole number");
    } else if (key == QLatin1String("font")) {
      if (it.value().isObject())
        ApplyFont(changes, n, it.value().toObject());
      else
        changes.fail(n, "the font must be an object");
    } else {
      changes.fail(n, "a block has no field \"" + key.toStdString() + "\"");
    }
  }
}

}  // namespace

// Unlike `set`, this accepts input without any change: an empty JSON object writes the document
// out as it was loaded.
int ApplyCommand(const CommandArguments& args) {
  TDocument doc = LoadDocument(args.positionals[0]);
  QJsonParseError error;
  const QJsonDocument json = QJsonDocument::fromJson(ReadInput(args.positionals[1]), &error);
  if (error.error != QJsonParseError::NoError)
    throw ECannotRead(args.positionals[1],
                      error.errorString().toStdString() + " at byte " + std::to_string(error.offset));
  if (!json.isObject()) throw ECannotRead(args.positionals[1], "the changes must be a JSON object");
  TChanges changes(doc);
  const QJsonObject root = json.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (it.key() == QLatin1String("blocks")) {
      if (!it.value().isArray()) changes.fail(0, "\"blocks\" must be an array");
      // toArray returns an empty array for anything else, so after the failure above the loop does
      // nothing. Two entries with the same number are applied in turn, the later one winning field
      // by field.
      for (const QJsonValue& block : it.value().toArray()) ApplyBlock(changes, block);
    } else if (it.key() == QLatin1String("picture")) {
      // Four cases follow. null removes the picture and a string under "file" loads one. An object
      // without "file", such as one holding just a width and height, changes nothing, and whatever
      // is left, such as 5 or {"file": 3}, is a failure.
      const QJsonObject picture = it.value().toObject();
      if (it.value().isNull())
        changes.picture("none");
      else if (picture.value(QStringLiteral("file")).isString())
        changes.picture(picture.value(QStringLiteral("file")).toString().toLocal8Bit().toStdString());
      else if (!it.value().isObject() || picture.contains(QStringLiteral("file")))
        changes.fail(0, "\"picture\" is null or {\"file\": PATH}");
    } else {
      changes.fail(0, "the changes have no field \"" + it.key().toStdString() + "\"");
    }
  }
  changes.check();
  WriteDocumentOutput(OutputOf(args), doc);
  return 0;
}

}  // namespace tovrell
