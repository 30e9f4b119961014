#include "platform/os_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

OsError OsError::last() {
  return OsError{errno};
}

std::string OsError::message() const {
  // strerror_r in its GNU form: it returns the text, which may not be `buffer`.
  char buffer[256];
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace platform
