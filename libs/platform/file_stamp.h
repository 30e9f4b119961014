#pragma once

// What keeps the name of a file written beside another from repeating: the
// time on the given clock and this process. A test's clock fixes the names.
#include <cstdint>
#include <string>

#include "quor-core/clock.h"

namespace platform {

struct FileStamp {
  std::int64_t seconds = 0;  // Unix seconds of the clock's now
  std::string unique;        // "{process id}-{Unix nanoseconds}"
};

FileStamp file_stamp(const quor_core::Clock& clock);

}  // namespace platform
