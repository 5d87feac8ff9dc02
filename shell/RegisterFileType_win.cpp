#include "RegisterFileTypeWin.h"

namespace tovrell {

namespace {

// A value that cannot be written ends the registration. A key that cannot be
// opened shows up here as well, since its value then cannot be written.
void WriteDefaultValue(HKEY root, const std::string& keyName, const std::string& data) {
  HKEY key = nullptr;
  LONG result = RegCreateKeyExA(root, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr);
  if (result == ERROR_SUCCESS) {
    result = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                            static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
  }
  if (result != ERROR_SUCCESS) throw ERegistryException("Failed to set data for ''");
}

// Deletes `keyName` below `parent` with everything under it: the subkeys first,
// deepest first and the last subkey of each key first, since a key with
// subkeys cannot be deleted. Whatever resists deletion stays without a report.
void DeleteKeyTree(HKEY parent, const std::string& keyName) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, keyName.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
    DWORD subKeyCount = 0;
    DWORD maxSubKeyLength = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeyCount, &maxSubKeyLength, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
      std::string name(maxSubKeyLength + 1, '\0');
      for (DWORD index = subKeyCount; index-- > 0;) {
        DWORD length = maxSubKeyLength + 1;
        if (RegEnumKeyExA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
          DeleteKeyTree(key, name.substr(0, length));
      }
    }
    RegCloseKey(key);
  }
  RegDeleteKeyA(parent, keyName.c_str());
}

}  // namespace

void RegisterFileType(HKEY root, const std::string& extension, const std::string& description,
                      const std::string& iconFile, const std::string& verb, const std::string& command,
                      int iconIndex) {
  const std::string className = extension + "file";
  WriteDefaultValue(root, "." + extension, className);
  // Rebuilt from scratch so that no verb or icon of an earlier version survives.
  DeleteKeyTree(root, className);
  WriteDefaultValue(root, className, description);
  if (!iconFile.empty())
    WriteDefaultValue(root, className + "\\DefaultIcon", iconFile + "," + std::to_string(iconIndex));
  // Both quoted, so paths with spaces reach the program as one argument each.
  if (!command.empty())
    WriteDefaultValue(root, className + "\\shell\\" + verb + "\\command", "\"" + command + "\" \"%1\"");
}

void RegisterFileType(const std::string& extension, const std::string& description,
                      const std::string& iconFile, const std::string& verb, const std::string& command,
                      int iconIndex) {
  RegisterFileType(HKEY_CLASSES_ROOT, extension, description, iconFile, verb, command, iconIndex);
}

}  // namespace tovrell
