#pragma once

// The process's memory as /proc reports it, for benchmarks that measure it.
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

// A line of /proc/self/status in megabytes ("VmHWM", "RssAnon", ...).
inline double status_mb(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field) && line[field.size()] == ':') {
      return std::strtod(line.c_str() + field.size() + 1, nullptr) / 1e3;
    }
  }
  return 0;
}

// Sets the peak ("VmHWM") back to the resident memory of now.
inline void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
