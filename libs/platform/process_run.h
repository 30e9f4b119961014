#pragma once

// Runs one child process to its end: feeds its standard input, collects
// both output streams while it runs (so a child never blocks on a full
// pipe), and gives up at a deadline or when asked to stop. Giving up kills
// the child's process group and reaps the child before returning.
#include <chrono>
#include <expected>
#include <stop_token>

#include "platform/process_spec.h"

namespace platform {

// The deadline starts once the child has started. A child whose exit and
// both stream ends are already seen wins over a deadline or stop request
// that is due at the same check. Input the child does not read is dropped
// without an error.
std::expected<ProcessExit, ProcessError> run_process(const ProcessSpec& spec,
                                                     std::chrono::nanoseconds timeout,
                                                     std::stop_token stop);

}  // namespace platform
