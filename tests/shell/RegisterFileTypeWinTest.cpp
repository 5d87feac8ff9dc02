// The Windows registration against the real registry API (Wine's in the cross
// build). Most cases register below a key of their own in HKEY_CURRENT_USER,
// so they never touch the classes root of the machine that runs them.

#include "RegisterFileTypeWin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <shellapi.h>
#include <string>
#include <vector>

using namespace tovrell;

namespace {

// The space in this path is what makes the quotes in Command matter: without them the command line
// could split after "C:\Program".
const std::string Executable = "C:\\Program Files\\Tovrell\\Tovrell.exe";
const std::string Command = "\"C:\\Program Files\\Tovrell\\Tovrell.exe\" \"%1\"";
const std::string Verb = TovrellTypeVerb;

// Every key below `key` with its values: name, type and bytes. Two
// registrations that leave the same dump left the same entries.
using TDump = std::map<std::string, std::string>;

// Walks the tree depth first and adds to `dump`. A key is entered as its path with a closing
// backslash, a value as the key's path, a backslash, "@" and the value's name, so a default value,
// whose name is empty, ends in "\@". The text tvlfile as default value of .tvl becomes "\.tvl\@"
// with "1:tvlfile" and a zero byte, 1 being REG_SZ.
void DumpKey(HKEY key, const std::string& path, TDump& dump) {
  // Entered before anything can fail, so a key without values still takes part in a comparison.
  dump[path + "\\"] = "";
  DWORD valueCount = 0, maxName = 0, maxData = 0, subKeyCount = 0, maxSubKey = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKey, nullptr, &valueCount,
                       &maxName, &maxData, nullptr, nullptr) != ERROR_SUCCESS)
    return;
  for (DWORD i = 0; i < valueCount; ++i) {
    // RegQueryInfoKeyA reports the longest name without its terminating zero, while the
    // enumeration wants room for it and again returns the length without it. dataLength does count
    // the zero stored with a string, which is why StringEntry appends one.
    std::string name(maxName + 1, '\0');
    std::string data(maxData + 1, '\0');
    DWORD nameLength = maxName + 1, dataLength = maxData + 1, type = 0;
    if (RegEnumValueA(key, i, name.data(), &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &dataLength) == ERROR_SUCCESS)
      dump[path + "\\@" + name.substr(0, nameLength)] =
          std::to_string(type) + ":" + data.substr(0, dataLength);
  }
  for (DWORD i = 0; i < subKeyCount; ++i) {
    std::string name(maxSubKey + 1, '\0');
    DWORD length = maxSubKey + 1;
    if (RegEnumKeyExA(key, i, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      continue;
    HKEY subKey = nullptr;
    // A subkey that cannot be opened for reading is missing from the dump altogether; it is not
    // entered as an empty key.
    if (RegOpenKeyExA(key, name.substr(0, length).c_str(), 0, KEY_READ, &subKey) == ERROR_SUCCESS) {
      DumpKey(subKey, path + "\\" + name.substr(0, length), dump);
      RegCloseKey(subKey);
    }
  }
}

std::string StringEntry(const std::string& text) { return std::to_string(REG_SZ) + ":" + text + '\0'; }

// A null `name` sets the key's default value, and missing keys along `path` are created on the
// way. A failed ASSERT leaves only this helper, the calling test goes on.
void SetValue(HKEY root, const std::string& path, const char* name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // The terminating zero is stored too, so an empty text takes one byte and matches
  // StringEntry("").
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>(data.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class RegisterFileTypeWin : public testing::Test {
 protected:
  void SetUp() override {
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    Path = std::string("Software\\TovrellTests\\") + test->name();
    // Clears what a run that ended before TearDown may have left. The result is ignored because
    // the key is normally not there.
    RegDeleteTreeA(HKEY_CURRENT_USER, Path.c_str());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &Root, nullptr),
              ERROR_SUCCESS);
  }

  void TearDown() override {
    RegCloseKey(Root);
    RegDeleteTreeA(HKEY_CURRENT_USER, Path.c_str());
  }

  // The first Executable is the icon file, to which the last argument adds the icon index, and the
  // second is the program the verb's command starts.
  void Register(HKEY root) {
    RegisterFileType(root, "tvl", TovrellTypeDescription, Executable, Verb, Executable, 0);
  }

  TDump Dump() const {
    TDump dump;
    DumpKey(Root, "", dump);
    return dump;
  }

  // The entries one registration leaves in an empty root.
  static TDump Expected() {
    // Tests compare this with the whole dump, so one entry too many fails them just as a missing
    // one does.
    return {{"\\", ""},
            {"\\.tvl\\", ""},
            {"\\.tvl\\@", StringEntry("tvlfile")},
            {"\\tvlfile\\", ""},
            {"\\tvlfile\\@", StringEntry(TovrellTypeDescription)},
            {"\\tvlfile\\DefaultIcon\\", ""},
            {"\\tvlfile\\DefaultIcon\\@", StringEntry(Executable + ",0")},
            {"\\tvlfile\\shell\\", ""},
            {"\\tvlfile\\shell\\" + Verb + "\\", ""},
            {"\\tvlfile\\shell\\" + Verb + "\\command\\", ""},
            {"\\tvlfile\\shell\\" + Verb + "\\command\\@", StringEntry(Command)}};
  }

  std::string Path;
  HKEY Root = nullptr;
};

TEST_F(RegisterFileTypeWin, OneStartWritesExactlyTheEntries) {
  Register(Root);
  EXPECT_EQ(Dump(), Expected());
}

TEST_F(RegisterFileTypeWin, SecondStartLeavesWhatTheFirstLeft) {
  Register(Root);
  Register(Root);
  EXPECT_EQ(Dump(), Expected());
}

TEST_F(RegisterFileTypeWin, EarlierVerbsAndIconsAreGone) {
  // Everything seeded below tvlfile must vanish, for Expected() has none of it: a stray value, a
  // default value that is replaced, a named value beside it and three foreign verbs.
  SetValue(Root, "tvlfile", "EditFlags", "junk");
  SetValue(Root, "tvlfile\\DefaultIcon", nullptr, "C:\\old.exe,3");
  SetValue(Root, "tvlfile\\DefaultIcon", "Extra", "junk");
  for (const char* verb : {"OldVerb", "Open", "Print"}) {
    SetValue(Root, std::string("tvlfile\\shell\\") + verb + "\\command", nullptr, "old.exe \"%1\"");
    // ddeexec holds a key of its own, so clearing the old verbs has to reach below their direct
    // subkeys.
    SetValue(Root, std::string("tvlfile\\shell\\") + verb + "\\ddeexec\\Application", nullptr, "old");
  }
  Register(Root);
  EXPECT_EQ(Dump(), Expected());
}

TEST_F(RegisterFileTypeWin, OtherEntriesOfTheExtensionStay) {
  // Unlike tvlfile, the extension's key is shared with other programs: just its default value may
  // change, here from otherfile to tvlfile.
  SetValue(Root, ".tvl", nullptr, "otherfile");
  SetValue(Root, ".tvl", "Content Type", "application/x-tovrell-document");
  SetValue(Root, ".tvl\\ShellNew", "NullFile", "");
  SetValue(Root, ".tvl\\OpenWithProgids", "otherfile", "");
  Register(Root);

  TDump expected = Expected();
  expected["\\.tvl\\@Content Type"] = StringEntry("application/x-tovrell-document");
  expected["\\.tvl\\ShellNew\\"] = "";
  expected["\\.tvl\\ShellNew\\@NullFile"] = StringEntry("");
  expected["\\.tvl\\OpenWithProgids\\"] = "";
  expected["\\.tvl\\OpenWithProgids\\@otherfile"] = StringEntry("");
  EXPECT_EQ(Dump(), expected);
}

TEST_F(RegisterFileTypeWin, EmptyIconFileAndCommandAreLeftOut) {
  // With an empty command the old verb must go without a new one taking its place, so the expected
  // dump has no shell key at all.
  SetValue(Root, "tvlfile\\shell\\Open\\command", nullptr, "old.exe \"%1\"");
  RegisterFileType(Root, "tvl", TovrellTypeDescription, "", Verb, "", 0);
  const TDump expected{{"\\", ""},
                       {"\\.tvl\\", ""},
                       {"\\.tvl\\@", StringEntry("tvlfile")},
                       {"\\tvlfile\\", ""},
                       {"\\tvlfile\\@", StringEntry(TovrellTypeDescription)}};
  EXPECT_EQ(Dump(), expected);

  // Icon file and command are independent: an icon alone brings DefaultIcon back. The negative
  // index is written as it stands, giving "C:\icons.dll,-7".
  RegisterFileType(Root, "tvl", TovrellTypeDescription, "C:\\icons.dll", Verb, "", -7);
  // Indexing a missing entry yields an empty string, so an absent icon shows as a plain mismatch.
  EXPECT_EQ(Dump()["\\tvlfile\\DefaultIcon\\@"], StringEntry("C:\\icons.dll,-7"));
}

// The ANSI texts go in as Windows-1251 and must come out as the Russian
// Unicode texts (Wine takes its ANSI code page from the locale: the script
// runs it with a Russian one).
TEST_F(RegisterFileTypeWin, AnsiTextsAreWindows1251) {
  // Under another code page the ANSI functions would turn the same bytes into other characters,
  // and the comparison would say nothing about the registration.
  if (GetACP() != 1251) GTEST_SKIP() << "ANSI code page " << GetACP() << ", not 1251";
  Register(Root);

  wchar_t description[64] = {};
  // This size counts bytes, while `length` for RegEnumKeyExW below counts characters. The 14
  // characters of the description and their zero need 30 of the 128 bytes.
  DWORD size = sizeof description;
  HKEY type = nullptr;
  ASSERT_EQ(RegOpenKeyExW(Root, L"tvlfile", 0, KEY_READ, &type), ERROR_SUCCESS);
  ASSERT_EQ(RegQueryValueExW(type, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(description), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(description), L"\u0424\u0430\u0439\u043b \"Tovrell\"");

  HKEY verbs = nullptr;
  ASSERT_EQ(RegOpenKeyExW(type, L"shell", 0, KEY_READ, &verbs), ERROR_SUCCESS);
  wchar_t verb[64] = {};
  DWORD length = 64;
  // Index 0 is enough because a registration leaves one verb below shell. On return `length`
  // excludes the terminating zero, so it fits the string constructor.
  ASSERT_EQ(RegEnumKeyExW(verbs, 0, verb, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(verb, length), L"\u041e\u0442\u043a\u0440\u044b\u0442\u044c \u0432 \"Tovrell\"");
  RegCloseKey(verbs);
  RegCloseKey(type);
}

// Restricts a key to reading for everyone, as the classes root is for an
// account that may not change it.
void MakeReadOnly(HKEY root, const char* path) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | WRITE_DAC,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  SECURITY_DESCRIPTOR descriptor;
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  // An empty access list grants nothing.
  ACL acl;
  InitializeAcl(&acl, sizeof acl, ACL_REVISION);
  // TRUE says that an access list is present, and it is the empty one. Without a list, or with a
  // null one, everyone would get full access instead.
  SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE);
  ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegisterFileTypeWin, UnwritableEntryEndsTheRegistrationWithTheRegistryError) {
  // Registers below a subkey of Root, expects the failure and returns a dump of the whole Root
  // taken after it, so entry names start with the subkey, as in "\verb\.tvl\@".
  const auto registerBelow = [this](const char* name, const std::string& verb) {
    HKEY root = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda returns the
    // dump.
    EXPECT_EQ(RegCreateKeyExA(Root, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &root,
                              nullptr),
              ERROR_SUCCESS);
    try {
      RegisterFileType(root, "tvl", TovrellTypeDescription, Executable, verb, Executable, 0);
      // Reached when nothing was thrown, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ERegistryException& error) {
      EXPECT_STREQ(error.what(), "Failed to set data for ''");
    }
    RegCloseKey(root);
    TDump dump;
    DumpKey(Root, "", dump);
    return dump;
  };

  // The extension's key may not be written: nothing is.
  MakeReadOnly(Root, "extension\\.tvl");
  // The .tvl key exists with its empty list before the registration starts. That tvlfile is
  // missing afterwards shows that the extension is written first.
  EXPECT_EQ(registerBelow("extension", Verb).count("\\extension\\tvlfile\\"), 0u);

  // A verb too long for a key name fails last: the entries before it stay.
  const std::string longVerb(300, 'v');
  TDump dump = registerBelow("verb", longVerb);
  EXPECT_EQ(dump["\\verb\\.tvl\\@"], StringEntry("tvlfile"));
  EXPECT_EQ(dump["\\verb\\tvlfile\\@"], StringEntry(TovrellTypeDescription));
  EXPECT_EQ(dump["\\verb\\tvlfile\\DefaultIcon\\@"], StringEntry(Executable + ",0"));
  // count() looks without inserting, whereas the indexing above would add the very key it asks
  // for.
  EXPECT_EQ(dump.count("\\verb\\tvlfile\\shell\\" + longVerb + "\\"), 0u);
}

TEST_F(RegisterFileTypeWin, EntriesAreNotVolatile) {
  // Lasting keys cannot be made below a volatile one, so a registration
  // that writes lasting keys fails here.
  HKEY volatileRoot = nullptr;
  // A volatile key does not outlive a restart of the system, and a file type registered that way
  // would be lost with it.
  ASSERT_EQ(RegCreateKeyExA(Root, "volatile", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr,
                            &volatileRoot, nullptr),
            ERROR_SUCCESS);
  EXPECT_THROW(Register(volatileRoot), ERegistryException);
  RegCloseKey(volatileRoot);
}

// The real classes root, only where the caller says it may be changed (the
// throwaway Wine prefix of the cross build's test).
TEST(RegisterFileTypeClassesRoot, WritesBelowHkeyClassesRoot) {
  const char* allowed = std::getenv("TOVRELL_TEST_CLASSES_ROOT");
  if (!allowed || std::string(allowed) != "1")
    GTEST_SKIP() << "set TOVRELL_TEST_CLASSES_ROOT=1 to let the test change HKEY_CLASSES_ROOT";
  // A leftover verb, to show that the clearing also works through the overload that takes no root
  // key.
  SetValue(HKEY_CLASSES_ROOT, "tvlfile\\shell\\OldVerb\\command", nullptr, "old.exe");
  RegisterFileType("tvl", TovrellTypeDescription, Executable, Verb, Executable, 0);

  TDump dump;
  // Dumps these two keys instead of the whole classes root. The leading backslash in the path
  // gives the entries the same names as in Expected().
  for (const char* key : {".tvl", "tvlfile"}) {
    HKEY opened = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened), ERROR_SUCCESS);
    DumpKey(opened, std::string("\\") + key, dump);
    RegCloseKey(opened);
  }
  EXPECT_EQ(dump["\\.tvl\\@"], StringEntry("tvlfile"));
  EXPECT_EQ(dump["\\tvlfile\\shell\\" + Verb + "\\command\\@"], StringEntry(Command));
  EXPECT_EQ(dump.count("\\tvlfile\\shell\\OldVerb\\"), 0u);
  // Removes both keys whole, including whatever they held before the test, one more reason for
  // asking the caller first.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ".tvl");
  RegDeleteTreeA(HKEY_CLASSES_ROOT, "tvlfile");
}

TEST(ProgramIcon, IsIconZeroOfTheExecutable) {
  char path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  HICON large = nullptr;
  // Index -1 asks for the number of icons instead of extracting one. With exactly one, the index 0
  // that Register() writes can only mean this icon.
  EXPECT_EQ(ExtractIconExA(path, -1, nullptr, nullptr, 0), 1u);
  ASSERT_EQ(ExtractIconExA(path, 0, &large, nullptr, 1), 1u);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(large, &info));
  BITMAP bitmap{};
  // A monochrome icon has no colour bitmap. Its mask is twice as high as the icon but just as
  // wide, so the width can be read from either.
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  EXPECT_GE(bitmap.bmWidth, 32);
  DestroyIcon(large);
}

}  // namespace
