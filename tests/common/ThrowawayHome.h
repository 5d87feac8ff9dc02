#pragma once
// Every start of the window registers the document type in the user's
// folders. Test programs that build windows call UseThrowawayHome() first
// thing in main, so none of that reaches the real home of whoever runs them.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace test_support {

inline void UseThrowawayHome() {
  struct Home {
    std::filesystem::path path;
    Home() {
      std::string pattern = (std::filesystem::temp_directory_path() / "tovrell-home-XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) return;
      path = pattern;
      const auto set = [](const char* name, const std::filesystem::path& value) {
        setenv(name, value.c_str(), 1);
      };
      set("HOME", path);
      set("XDG_DATA_HOME", path / ".local/share");
      set("XDG_CONFIG_HOME", path / ".config");
      set("XDG_CACHE_HOME", path / ".cache");
    }
    ~Home() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static Home home;
}

}  // namespace test_support
