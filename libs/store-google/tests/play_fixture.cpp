/*
 * Builds the shared client-test setup: a manual clock, a paced HTTP client on that clock using
 * direct proxy mode, and clients aimed at the fake host, with a filter over the requests the host
 * recorded.
 */
#include "libs/store-google/tests/play_fixture.h"

namespace store_google::testing {

PlayServerTest::PlayServerTest()
    : clock_(std::make_shared<quor_core::ManualClock>(1'700'000'000'000)),
      http_(store_http::PacedHttpClient::build(
                store_http::PacedHttpConfig().with_proxy(netkit::ProxyMode::direct()), clock_)
                .value()) {}

GooglePlayClient PlayServerTest::make_client(PlayConfig config,
                                             std::shared_ptr<DetailsStorage> store) const {
  // Only the default origin is replaced, so a test that sets any other base URL keeps it.
  if (config.base_url == kPlayWebOrigin) config.base_url = server_.base_url();
  return GooglePlayClient::with_config(http_, std::move(config), std::move(store));
}

std::vector<fakes::Request> PlayServerTest::requests_to(std::string_view path) const {
  std::vector<fakes::Request> found;
  for (auto& request : server_.requests()) {
    if (request.path == path) found.push_back(std::move(request));
  }
  return found;
}

}  // namespace store_google::testing
