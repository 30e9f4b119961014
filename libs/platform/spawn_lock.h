#pragma once

// A child being started holds a copy of every file this process has open
// until it runs its program (then our close-on-exec files close). Every
// start holds this lock, and so does whoever looks for the processes that
// hold one of our pipes (to end what a finished child left running), so
// that a sibling caught in that moment is never taken for a holder and
// killed.
#include <mutex>

namespace platform {

[[nodiscard]] std::unique_lock<std::mutex> lock_spawning();

}  // namespace platform
