#pragma once

// Requests a stop once a fake server has been asked, as a user stopping
// work whose request went out:
//
//   std::stop_source stop;
//   const fakes::StopOnceAsked stopper(server, 1, stop);
//   client.send(request, stop.get_token());   // ends Cancelled
//
// After a minute it stops anyway: a server that is never asked fails the
// test instead of hanging it.
#include <cstddef>
#include <stop_token>
#include <thread>

#include "tests/fakes/fake_server.h"

namespace fakes {

class StopOnceAsked {
 public:
  // Watches on a thread of its own until `server` has received `requests`
  // requests in all.
  StopOnceAsked(const FakeServer& server, std::size_t requests, std::stop_source stop);

 private:
  std::jthread thread_;
};

}  // namespace fakes
