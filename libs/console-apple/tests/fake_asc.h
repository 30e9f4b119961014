#pragma once

// A fake App Store Connect for the client's tests: one server on 127.0.0.1
// that plays the API (and, where a test wants, the report file host), a key
// made for the run, a clock that moves only when told, and clients built
// against them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/client.h"
#include "libs/auth/tests/keys.h"
#include "quor-core/clock.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/scoped_env.h"

namespace console_apple::testing {

inline constexpr std::string_view kIssuerId = "57246542-96fe-1a63-e053-0824d011072a";
inline constexpr std::string_view kKeyId = "ABCDE12345";

// A JSON:API resource: {"type", "id", "attributes"}.
nlohmann::json resource(std::string_view type, std::string_view id,
                        nlohmann::json attributes = nlohmann::json::object());
// A list page: {"data": [...]} with "links.next" when given.
std::string page(std::vector<nlohmann::json> data, std::optional<std::string> next = {});
// A single-resource answer: {"data": resource}.
std::string single(const nlohmann::json& data);

// The gzip form of `text`.
std::string gzip(std::string_view text);

// A request as the fake saw it, reduced to what the tests compare.
struct Sent {
  std::string method;
  std::string target;  // path, and "?query" when there was one
  std::string body;

  friend bool operator==(const Sent&, const Sent&) = default;
};

class FakeAsc {
 public:
  FakeAsc();

  AppleSecret secret() const;
  std::shared_ptr<const AscClient> client(AscConfig config = {}) const;

  // Requests to the API, in arrival order.
  std::vector<Sent> sent() const;
  // The bearer token of the n-th request, "" when it had none.
  std::string bearer(std::size_t n) const;

  // The clients follow the environment's proxy; the fake is local.
  fakes::ScopedEnv no_proxy;
  auth::test_keys::GeneratedKey key = auth::test_keys::generate_ec_key();
  fakes::FakeServer server;
  // Tuesday 2024-10-01, 00:00:00 UTC.
  std::shared_ptr<quor_core::ManualClock> clock =
      std::make_shared<quor_core::ManualClock>(1'727'740'800'000);
};

}  // namespace console_apple::testing
