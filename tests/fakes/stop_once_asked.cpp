/*
 * Polls the server's request count every 5 ms on a jthread until the count is reached, a minute
 * passes, or the jthread itself is stopped.
 */
#include "tests/fakes/stop_once_asked.h"

#include <chrono>

namespace fakes {

StopOnceAsked::StopOnceAsked(const fakes::FakeServer& server, std::size_t requests,
                             std::stop_source stop)
    : thread_([&server, requests, stop](std::stop_token ended) mutable {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!ended.stop_requested() && server.requests().size() < requests &&
               std::chrono::steady_clock::now() < give_up) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The stop is requested on every exit from the loop, including the jthread's own stop on
        // destruction.
        stop.request_stop();
      }) {}

}  // namespace fakes
