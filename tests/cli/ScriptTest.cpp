// Documents made from scripts: set and apply, checked against what dump
// prints and against the file left untouched when a change is refused.

#include "CliRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the tool as a script would. Documents come from "new", are changed by "set" or "apply",
// and are read back through "dump" as JSON, so a test sees what a user of the tool would see.
// Where a change must be refused, the raw bytes of the file are compared instead, which also
// catches differences that dump would not print.
class Script : public testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const QString& name) const { return dir.filePath(name); }

  // The loops below call this again with the same name and count on "new" replacing the earlier
  // file, so that each case starts from an unchanged document.
  QString newDocument(const QString& name) {
    const QString file = path(name);
    EXPECT_EQ(RunCli({"new", file}).exitCode, 0);
    return file;
  }
  // Output that is not JSON gives an empty object, so the comparisons that follow fail and nothing
  // crashes.
  static QJsonObject Dump(const QString& file) {
    const CliRun run = RunCli({"dump", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return QJsonDocument::fromJson(run.out).object();
  }
  static QJsonObject Block(const QJsonObject& dump, int k) {
    // Blocks are numbered from 1 as in the tool's options, the array from 0. A number with no
    // block gives an empty object.
    return dump.value("blocks").toArray().at(k - 1).toObject();
  }
  static QByteArray Bytes(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
};

TEST_F(Script, SetChangesEachFieldAsDumpShowsIt) {
  struct Case {
    QStringList change;
    int block;
    const char* field;  // "font.name" for a font's field
    QJsonValue value;
  };
  const QString long255(255, QLatin1Char('x'));
  // The colour is written as red, green, blue but stored with red in the lowest byte, so #1F3A93
  // reads back as 0x933A1F. Parts left out of --font keep their value: an empty name leaves "MS
  // Sans Serif" and the size stays 8. A bare line feed given to --text is stored as CR LF. The
  // tops 101 and 614 are the two ends of the allowed range.
  for (const Case& c : std::vector<Case>{
           {{"--text", "1=Кому: Иванову"}, 1, "text", "Кому: Иванову"},
           {{"--text=9=" + long255}, 9, "text", long255},
           {{"--text", "10=one\ntwo"}, 10, "text", "one\r\ntwo"},
           {{"--text", "3="}, 3, "text", ""},
           {{"--align", "2=left"}, 2, "align", 1},
           {{"--align", "2=right"}, 2, "align", 3},
           {{"--top", "4=101"}, 4, "top", 101},
           {{"--top", "4=614"}, 4, "top", 614},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.name", "Liberation Serif"},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.size", 14},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.height", -19},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.bold", 1},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.italic", 1},
           {{"--font", "5=Liberation Serif,14,bold,italic,#1F3A93"}, 5, "font.color", 0x933A1F},
           {{"--font", "6=,underline,strikeout,charset=204"}, 6, "font.name", "MS Sans Serif"},
           {{"--font", "6=,underline,strikeout,charset=204"}, 6, "font.underline", 1},
           {{"--font", "6=,underline,strikeout,charset=204"}, 6, "font.strikeOut", 1},
           {{"--font", "6=,underline,strikeout,charset=204"}, 6, "font.charset", 204},
           {{"--font", "6=,underline,strikeout,charset=204"}, 6, "font.size", 8},
       }) {
    const QString file = newDocument("set.tvl");
    const QString out = path("out.tvl");
    const CliRun run = RunCli(QStringList{"set", file, "-o", out} + c.change);
    ASSERT_EQ(run.exitCode, 0) << c.change.join(' ').toStdString() << run.err.toStdString();
    const QJsonObject block = Block(Dump(out), c.block);
    const QString field = QString::fromLatin1(c.field);
    // mid(5) cuts off "font.", so "font.size" looks up "size" inside the block's font object.
    const QJsonValue got =
        field.startsWith("font.") ? block.value("font").toObject().value(field.mid(5)) : block.value(field);
    EXPECT_EQ(got, c.value) << c.change.join(' ').toStdString() << " " << c.field;
    // -o leaves the document itself as it was.
    EXPECT_EQ(Block(Dump(file), c.block), Block(Dump(newDocument("fresh.tvl")), c.block));
  }
}

TEST_F(Script, SetChangesSeveralFieldsInPlaceAndThePicture) {
  const QString file = newDocument("doc.tvl");
  const QString picture = QStringLiteral(TOVRELL_FIXTURES "/bitmaps/bpp24.bmp");
  // The text of block 2 is given twice and its top once, so this checks both that a later value
  // replaces an earlier one and that changes to different fields of a block add up.
  CliRun run =
      RunCli({"set", file, "--text", "2=a", "--text", "2=b", "--top", "2=300", "--picture", picture});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonObject dump = Dump(file);
  EXPECT_EQ(Block(dump, 2).value("text"), "b");  // the last of a field's changes wins
  EXPECT_EQ(Block(dump, 2).value("top"), 300);
  EXPECT_GT(dump.value("picture").toObject().value("width").toInt(), 0);
  run = RunCli({"set", file, "--picture", "none"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // A document without a picture reports the width 0.
  EXPECT_EQ(Dump(file).value("picture").toObject().value("width"), 0);
}

// A refused change names its block and what is wrong, and no file changes,
// whatever else the command line asked for.
TEST_F(Script, RefusedChangesWriteNothing) {
  const QString long256(256, QLatin1Char('x'));
  struct Case {
    QStringList change;
    int exitCode;
    const char* message;
  };
  // In the second case the line break counts as two bytes, CR and LF, so 127 + 2 + 127 gives 256,
  // one too many. Exit code 1 goes with a value that a document cannot hold or a file that cannot
  // be read, 2 with an option that cannot be understood.
  for (const Case& c : std::vector<Case>{
           {{"--text", "2=" + long256},
            1,
            "block 2: the text is 256 bytes long in Windows-1251, at most 255 fit"},
           {{"--text", "10=" + QString(127, 'x') + "\n" + QString(127, 'x')},
            1,
            "block 10: the text is 256 bytes long"},
           {{"--text", "3=Grüße"}, 1, "block 3: the text cannot hold \"ü\" (U+00FC) in Windows-1251"},
           {{"--text", "4=a\nb"}, 1, "block 4: the text takes one line"},
           {{"--top", "5=100"}, 1, "block 5: the top 100 is outside 101 to 614"},
           {{"--top", "5=615"}, 1, "block 5: the top 615 is outside 101 to 614"},
           {{"--font", "6=Arial,0"}, 1, "block 6: the font: the size 0 is not from 1 to 1638"},
           {{"--font", "6=Arial,heavy"}, 1, "block 6: the font: cannot use \"heavy\""},
           {{"--font", "6=Arial,#12345"}, 1, "block 6: the font: cannot use \"#12345\""},
           {{"--font", "6=Arial,charset=256"}, 1, "block 6: the font: the character set 256"},
           {{"--font", "6=Ärial"}, 1, "block 6: the font: the face name cannot hold"},
           {{"--picture", "/nonexistent.bmp"},
            1,
            "tovrell-cli: cannot read /nonexistent.bmp: File not found\n"},
           {{"--align", "1=middle"}, 2, "--align takes left, center or right, not middle"},
           {{"--top", "0=200"}, 2, "--top takes N=VALUE with N a block from 1 to 10"},
           {{"--top", "11=200"}, 2, "--top takes N=VALUE with N a block from 1 to 10"},
           {{"--top", "1=high"}, 2, "--top takes a number of pixels, not high"},
       }) {
    const QString file = newDocument("doc.tvl");
    const QByteArray before = Bytes(file);
    // A good change comes before the bad one each time. If changes were saved one by one, the text
    // "fine" would already be in the file and the comparison of bytes would fail.
    const CliRun run = RunCli(QStringList{"set", file, "--text", "1=fine"} + c.change);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    EXPECT_EQ(Bytes(file), before) << c.message;
  }
  EXPECT_EQ(RunCli({"set", newDocument("doc.tvl")}).exitCode, 2) << "no change given";
}

TEST_F(Script, DumpThenApplyMakesAnEqualDocument) {
  const QString source = newDocument("source.tvl");
  // The settings differ from a new document's in text, alignment, top and font, so an "apply" that
  // skipped one of these would leave a difference at the end.
  ASSERT_EQ(RunCli({"set", source, "--text", "1=Кому {{x}}", "--text", "10=a\nb\n", "--align", "1=right",
                    "--top", "7=614", "--font", "3=Liberation Mono,20,bold,underline,#00FF00,charset=204",
                    "--font", "8=,italic,strikeout"})
                .exitCode,
            0);
  QJsonObject changes = Dump(source);
  changes.remove("picture");  // its size is what the picture file gives
  // A lone LF, as a file made elsewhere may hold, stays one byte.
  QJsonArray blocks = changes.value("blocks").toArray();
  // Index 8 is block 9. The JSON objects and arrays are values: each is copied out, changed and
  // put back, and without replace and the insert below the change would be lost.
  QJsonObject nine = blocks.at(8).toObject();
  nine.insert("text", "kept");
  blocks.replace(8, nine);
  QJsonObject ten = blocks.at(9).toObject();
  // Unlike the line feed given to --text, the one here must not become CR LF; the comparison at
  // the end expects the mixed line ends back exactly.
  ten.insert("text", "one\ntwo\r\nthree");
  blocks.replace(9, ten);
  changes.insert("blocks", blocks);
  QFile json(path("changes.json"));
  ASSERT_TRUE(json.open(QIODevice::WriteOnly));
  json.write(QJsonDocument(changes).toJson());
  // Closing writes out what is still buffered, so the tool finds the whole file.
  json.close();

  const QString target = newDocument("target.tvl");
  const CliRun run = RunCli({"apply", target, json.fileName(), "-o", path("applied.tvl")});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  QJsonObject applied = Dump(path("applied.tvl"));
  applied.remove("picture");
  // Everything but the picture is compared, so a field that "dump" prints and "apply" ignores
  // shows up here if its value differs from a new document's.
  EXPECT_EQ(applied, changes);
}

TEST_F(Script, ApplyTakesAnySubsetAndRefusesWhatSetRefuses) {
  const QString file = newDocument("doc.tvl");
  // Writes the text to the same file each time and applies it to the document in place, so each
  // call builds on what the calls before it left.
  const auto apply = [&](const QByteArray& json) {
    QFile f(path("changes.json"));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    f.close();
    return RunCli({"apply", file, f.fileName()});
  };
  // Block 4 comes before block 2, and each names only some of its fields; neither the order nor
  // the gaps may matter.
  CliRun run = apply(R"({"blocks": [{"number": 4, "font": {"size": 12}}, {"number": 2, "align": "left"}]})");
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QJsonObject dump = Dump(file);
  EXPECT_EQ(Block(dump, 4).value("font").toObject().value("size"), 12);
  // 12 * 96 / 72 is 16, stored as a negative height.
  EXPECT_EQ(Block(dump, 4).value("font").toObject().value("height"), -16);  // a size brings its height
  EXPECT_EQ(Block(dump, 2).value("align"), 1);
  // Block 3 is not in the JSON and keeps the alignment of a new document.
  EXPECT_EQ(Block(dump, 3).value("align"), 2);

  // Taken after the successful change, since the refused ones below have to leave that result in
  // place.
  const QByteArray before = Bytes(file);
  // The case with two blocks has a good change for block 1 ahead of the fault in block 2, and must
  // still leave the file alone. The last case breaks off in the middle of the JSON, where the
  // message gives the position in bytes.
  for (const auto& [json, message] : std::vector<std::pair<QByteArray, const char*>>{
           {R"({"blocks": [{"number": 2, "text": "ü"}]})", "block 2: the text cannot hold"},
           {R"({"blocks": [{"number": 2, "top": 99}]})", "block 2: the top 99 is outside"},
           {R"({"blocks": [{"number": 2, "align": 4}]})", "block 2: the alignment is left, center or right"},
           {R"({"blocks": [{"number": 11}]})", "each block needs its \"number\", 1 to 10"},
           {R"({"blocks": [{"number": 2, "colour": 1}]})", "block 2: a block has no field \"colour\""},
           {R"({"blocks": [{"number": 2, "font": {"bold": 2}}]})", "block 2: the font's bold must be"},
           {R"({"blocks": [{"number": 2, "font": {"size": 1639}}]})",
            "block 2: the font: the size 1639 is not from 1 to 1638"},
           {R"({"blocks": [{"number": 2, "font": {"size": 0}}]})", "block 2: the font: the size 0 is not"},
           {R"({"blocks": [{"number": 2, "font": {"name": "Ærø"}}]})",
            "block 2: the font: the face name cannot hold \"Æ\" (U+00C6) in Windows-1251"},
           {R"({"blocks": [{"number": 1, "text": "ok"}, {"number": 2, "text": 5}]})",
            "block 2: the text must be a string"},
           {R"({"blocks": [)", "at byte"},
       }) {
    run = apply(json);
    // An alignment that is not allowed gives 1 here, though "set" answers 2 for it: the fault lies
    // in the file and not on the command line.
    EXPECT_EQ(run.exitCode, 1) << json.toStdString();
    EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
    EXPECT_EQ(Bytes(file), before) << json.toStdString();
  }
}

}  // namespace
