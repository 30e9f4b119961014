#pragma once

// The error of every platform call: the operating system's error number.
#include <string>

namespace platform {

struct OsError {
  // The error of the call that just failed (errno).
  static OsError last();

  // The system's text and the number: "Address already in use (os error 98)".
  std::string message() const;

  friend bool operator==(const OsError&, const OsError&) = default;

  int code = 0;
};

}  // namespace platform
