#include "ExceptionText.h"

#include "Errors.h"

#include <new>
#include <stdexcept>
#include <system_error>

namespace tovrell {

// The program's own failures carry their text; the standard library's carry
// wording meant for programmers ("std::bad_alloc", "basic_string::_M_create"),
// which is never shown: each has the program's text instead.
std::string ExceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::length_error&) {
    // A size beyond what any allocation could give.
    return "Out of memory";
  } catch (const std::system_error& e) {
    const std::error_category& category = e.code().category();
    if (category == std::generic_category() || category == std::system_category())
      return IoErrorText(TIoError::OsError, e.code().value());
    return "Unknown error";
  } catch (const std::runtime_error& e) {
    return e.what();
  } catch (...) {
    return "Unknown error";
  }
}

}  // namespace tovrell
