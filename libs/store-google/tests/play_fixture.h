#pragma once

// Shared set-up of the client tests: a fake Play web host, a manual clock
// and the HTTP client over both.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/clock.h"
#include "store-google/client.h"
#include "store-http/paced_client.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/log_capture.h"

namespace store_google::testing {

using fakes::field;
using fakes::LogCapture;

class PlayServerTest : public ::testing::Test {
 protected:
  PlayServerTest();

  // A client of the fake host (unless the configuration names another).
  GooglePlayClient make_client(PlayConfig config = {},
                               std::shared_ptr<DetailsStorage> store = nullptr) const;

  // The requests that reached `path`, in order.
  std::vector<fakes::Request> requests_to(std::string_view path) const;

  fakes::FakeServer server_;
  std::shared_ptr<quor_core::ManualClock> clock_;
  store_http::PacedHttpClient http_;
};

}  // namespace store_google::testing
