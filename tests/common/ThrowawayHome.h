#pragma once
// Every start of the window registers the document type in the user's
// folders. Test programs that build windows call UseThrowawayHome() first
// thing in main, so none of that reaches the real home of whoever runs them.

#include "FileHelpers.h"

#include <stdlib.h>

#include <filesystem>

namespace test_support {

inline void UseThrowawayHome() {
  struct Home {
    TTempDir folder;
    Home() {
      const auto set = [](const char* name, const std::filesystem::path& value) {
        setenv(name, value.c_str(), 1);
      };
      set("HOME", folder.path());
      set("XDG_DATA_HOME", folder / ".local/share");
      set("XDG_CONFIG_HOME", folder / ".config");
      set("XDG_CACHE_HOME", folder / ".cache");
    }
  };
  static Home home;
}

}  // namespace test_support
