#pragma once
// Failures carry the exact text the user is shown; the window's one guard
// adds the closing full stop where the text needs one.

#include <stdexcept>
#include <string>

// File input and output, with the runtime's texts ("File not found", ...).
class EInOutError : public std::runtime_error {
public:
  EInOutError(int errorCode, const std::string& text)
      : std::runtime_error(text), ErrorCode(errorCode) {}
  const int ErrorCode;
};
