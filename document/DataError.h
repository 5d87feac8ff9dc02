#pragma once

#include <stdexcept>

namespace tovrell {

// Mail-merge data that cannot be read: its text names the place in the data
// ("line 12: ...", "sheet "Addresses", cell B7: ...") and the fault.
class EDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovrell
