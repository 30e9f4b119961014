#pragma once

// Starting a helper process (a WebDriver, the program itself) for a test or
// a benchmark that drives it.
#include <sys/types.h>

#include <string>
#include <vector>

namespace fakes {

// A free TCP port on 127.0.0.1 for a helper to listen on.
int free_port();

// A child with this process's environment plus `env`, leading a process
// group of its own (with the processes it starts), which ends with the test
// program if that dies first (end_with_test).
pid_t spawn_helper(const std::vector<std::string>& argv, const std::vector<std::string>& env);

}  // namespace fakes
