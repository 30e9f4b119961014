#pragma once

// Starting a thread can fail: a process out of threads or memory refuses
// it, and std::thread reports that by throwing, which ends the program
// wherever nobody catches it. Every thread of the program starts through
// here, and a refused start is a value its caller answers (a request
// refused, a job put back), so the program goes on.
//
//   auto thread = TRY(quor_core::start_thread([](std::stop_token stop) { ... }));
//
// Parts that start threads as work arrives take a ThreadStarter, so that
// a test can hand them one that refuses.
#include <expected>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace quor_core {

struct ThreadStartError {
  int code = 0;  // the errno value the system gave

  // "cannot start a thread: Resource temporarily unavailable"
  std::string message() const;
};

using ThreadBody = std::move_only_function<void(std::stop_token)>;
using ThreadStarter = std::function<std::expected<std::jthread, ThreadStartError>(ThreadBody)>;

// Runs `body` on a new thread with the thread's own stop token.
std::expected<std::jthread, ThreadStartError> start_thread(ThreadBody body);

}  // namespace quor_core
