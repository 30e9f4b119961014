/*
 * Builds a FileStamp from one reading of the clock, giving whole Unix seconds and a
 * process-id-plus-nanoseconds text.
 */
#include "platform/file_stamp.h"

#include <unistd.h>

#include <chrono>
#include <string>

namespace platform {

FileStamp file_stamp(const quor_core::Clock& clock) {
  const std::int64_t nanos =
      std::chrono::duration_cast<std::chrono::nanoseconds>(clock.now().time_since_epoch()).count();
  return {.seconds = nanos / 1'000'000'000,
          .unique = std::to_string(::getpid()) + "-" + std::to_string(nanos)};
}

}  // namespace platform
