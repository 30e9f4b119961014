#pragma once

// Text written in large blocks to an open file. A failed write is kept and
// given by close(); what comes after it is dropped.
#include <expected>
#include <string>
#include <string_view>

#include "platform/os_error.h"

namespace export_files {

class TextOutput {
 public:
  // `fd` stays the caller's.
  explicit TextOutput(int fd) : fd_(fd) {}

  void write(std::string_view text);
  // Writes what is buffered; the first failure of any write.
  std::expected<void, platform::OsError> close();

 private:
  void flush();

  int fd_;
  std::string buffer_;
  std::expected<void, platform::OsError> state_;
};

}  // namespace export_files
