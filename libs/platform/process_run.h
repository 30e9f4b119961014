#pragma once

// Runs one child process to its end: feeds its standard input, collects
// both output streams while it runs (so a child never blocks on a full
// pipe), and gives up at a deadline, when asked to stop or when the output
// outgrows its cap. Giving up kills the child's process group and reaps the
// child before returning.
#include <chrono>
#include <cstddef>
#include <expected>
#include <stop_token>

#include "platform/process_spec.h"

namespace platform {

// What a run collects of both streams together, by default: far above what
// any agent or tool prints for us, and a bound on what a runaway child can
// make us hold in memory.
inline constexpr std::size_t kMaxProcessOutputBytes = 32 * 1024 * 1024;

// The deadline starts once the child has started. A child whose exit and
// both stream ends are already seen wins over a deadline or stop request
// that is due at the same check. Input the child does not read is dropped
// without an error. Output past `max_output_bytes` (both streams together)
// ends the run with OutputTooLarge; what was collected is dropped.
std::expected<ProcessExit, ProcessError> run_process(
    const ProcessSpec& spec, std::chrono::nanoseconds timeout, std::stop_token stop,
    std::size_t max_output_bytes = kMaxProcessOutputBytes);

}  // namespace platform
