#pragma once

// A fake Google for the client's tests: one server on 127.0.0.1 that plays
// the OAuth token endpoint ("/token"), the Play Developer API (below
// "/androidpublisher/v3/") and Cloud Storage (below "/storage/v1/"), a
// service-account key made for the run, a clock that moves only when told,
// and clients built against them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console-google/client.h"
#include "libs/auth/tests/keys.h"
#include "quor-core/clock.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace console_google::testing {

inline constexpr std::string_view kClientEmail = "uploader@project-1.iam.gserviceaccount.com";
inline constexpr std::string_view kKeyId = "0a1b2c3d4e5f";
inline constexpr std::string_view kApiPath = "/androidpublisher/v3/";

// A request as the fake saw it, reduced to what the tests compare.
struct Sent {
  std::string method;
  std::string target;  // path, and "?query" when there was one
  std::string body;

  friend bool operator==(const Sent&, const Sent&) = default;
};

// A token endpoint answer granting `token`.
fakes::Reply grant(std::string_view token, int expires_in = 3600);

// The service account's RSA key of this test run.
const auth::test_keys::GeneratedKey& run_key();

class FakeGoogle {
 public:
  FakeGoogle();

  ServiceAccountKey key() const;
  // key() as the key file Google hands out.
  std::string key_json() const;
  GoogleClientConfig api_config() const;
  GoogleClientConfig storage_config() const;
  std::shared_ptr<const PlayClient> client() const;
  std::shared_ptr<const PlayReportsClient> reports_client() const;

  // Requests, in arrival order, the token endpoint's among them.
  std::vector<Sent> sent() const;
  // The requests other than to the token endpoint.
  std::vector<Sent> api_sent() const;
  std::size_t token_requests() const;
  // The bearer token of the n-th request, "" when it had none.
  std::string bearer(std::size_t n) const;

  // The clients follow the environment's proxy; the fake is local.
  fakes::ScopedEnv no_proxy;
  // Made once per run: an RSA key takes a while to generate.
  const auth::test_keys::GeneratedKey& rsa = run_key();
  fakes::FakeServer server;
  // Tuesday 2024-10-01, 00:00:00 UTC.
  std::shared_ptr<quor_core::ManualClock> clock =
      std::make_shared<quor_core::ManualClock>(1'727'740'800'000);
};

}  // namespace console_google::testing
