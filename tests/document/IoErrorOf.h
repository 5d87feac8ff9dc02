#pragma once
// What a file operation ends in, as one comparable string: "ok", or the
// error's kind and text.

#include "Errors.h"

#include <functional>
#include <string>

namespace test_support {

inline std::string ErrorOf(const std::function<void()>& operation) {
  try {
    operation();
    return "ok";
  } catch (const tovrell::EInOutError& e) {
    return std::to_string(static_cast<int>(e.Kind)) + " " + e.what();
  }
}

}  // namespace test_support
