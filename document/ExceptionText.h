#pragma once
// The one place that turns a failure into the text the user reads, for the
// window's error box and the command-line tool alike.

#include <exception>
#include <string>

namespace tovrell {

// The exception's own text; memory running out (a picture over the size
// limit included) reads "Out of memory", never the runtime's name for it.
std::string ExceptionText(std::exception_ptr error);

}  // namespace tovrell
