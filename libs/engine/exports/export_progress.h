#pragma once

// Tells how far an export that takes more than a moment has come: nothing
// in its first second, then a log line at most once a second. Exports run
// in the command that asked for them, not as jobs, so the log is where a
// long one shows that it moves.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "quor-core/clock.h"

namespace engine::exports {

class ExportProgress {
 public:
  // `file_name` names the export in the log.
  ExportProgress(const quor_core::Clock& clock, std::string file_name);

  // `done` of `total` parts (keywords, rows) written.
  void advance(std::uint64_t done, std::uint64_t total);

 private:
  const quor_core::Clock& clock_;
  std::string file_name_;
  std::chrono::nanoseconds next_report_;
};

}  // namespace engine::exports
