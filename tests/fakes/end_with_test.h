#pragma once

// Helper processes a test starts (a private session bus, a WebDriver) that
// must not outlive the test program when it dies without its tear-down
// (an abort, a crash, ctest's time-out): left running, they keep the test's
// output pipe open and ctest waits for them. A watcher process, started on
// the first call, ends every helper still registered once the test program
// is gone.
//
// Both calls use system calls only, so a child forked from a test may make
// them too.
#include <sys/types.h>

namespace fakes {

// Ends `pid` (with SIGTERM) when the test program ends before
// `forget_helper(pid)`; with `whole_group`, its whole process group (the
// helper must lead a group of its own). Fails the process (aborts) when
// the watcher cannot be started: a test without it could hang ctest.
void end_with_test(pid_t pid, bool whole_group = false);

// The test ends the helper itself.
void forget_helper(pid_t pid);

}  // namespace fakes
