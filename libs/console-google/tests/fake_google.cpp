#include "libs/console-google/tests/fake_google.h"

#include <nlohmann/json.hpp>

namespace console_google::testing {

// Answers in the JSON shape of a token response: the token, its lifetime in seconds and type
// "Bearer", labelled as JSON.
fakes::Reply grant(std::string_view token, int expires_in) {
  return {
      200,
      nlohmann::json{{"access_token", token}, {"expires_in", expires_in}, {"token_type", "Bearer"}}
          .dump(),
      {{"Content-Type", "application/json"}}};
}

const auth::test_keys::GeneratedKey& run_key() {
  // A function-local static is generated on the first call and then shared by every FakeGoogle in
  // the process.
  static const auth::test_keys::GeneratedKey key = auth::test_keys::generate_rsa_key();
  return key;
}

FakeGoogle::FakeGoogle() {
  // Both spellings are set so that either form the client reads keeps local requests off any
  // proxy.
  no_proxy.set("no_proxy", "127.0.0.1").set("NO_PROXY", "127.0.0.1");
  // A default so that tests needing no token script still get one. Tests that do script one
  // register their own replies for "/token".
  server.on("POST", "/token", {grant("token-1")});
}

ServiceAccountKey FakeGoogle::key() const {
  // Aggregate order follows the struct: type, project_id, private_key_id, private_key,
  // client_email, client_id.
  return {"service_account",         "project-1", std::string(kKeyId), rsa.private_pem,
          std::string(kClientEmail), "1234567890"};
}

std::string FakeGoogle::key_json() const {
  const ServiceAccountKey k = key();
  return nlohmann::json{{"type", k.type},
                        {"project_id", k.project_id},
                        {"private_key_id", k.private_key_id},
                        {"private_key", k.private_key},
                        {"client_email", k.client_email},
                        {"client_id", k.client_id}}
      .dump();
}

GoogleClientConfig FakeGoogle::api_config() const {
  return {server.url(kApiPath), server.url("/token"), std::chrono::seconds(30), clock};
}

GoogleClientConfig FakeGoogle::storage_config() const {
  // Rooted at "/" because storage object paths begin "/storage/v1/", outside kApiPath.
  return {server.url("/"), server.url("/token"), std::chrono::seconds(60), clock};
}

std::shared_ptr<const PlayClient> FakeGoogle::client() const {
  // value() throws if the client cannot be built, which fails the test at once.
  return PlayClient::create(key(), api_config()).value();
}

std::shared_ptr<const PlayReportsClient> FakeGoogle::reports_client() const {
  return PlayReportsClient::create(key(), storage_config()).value();
}

std::vector<Sent> FakeGoogle::sent() const {
  std::vector<Sent> out;
  for (const fakes::Request& request : server.requests()) {
    out.push_back({request.method,
                   request.query.empty() ? request.path : request.path + "?" + request.query,
                   request.body});
  }
  return out;
}

std::vector<Sent> FakeGoogle::api_sent() const {
  std::vector<Sent> out;
  for (Sent& sent : sent()) {
    if (sent.target != "/token") out.push_back(std::move(sent));
  }
  return out;
}

std::size_t FakeGoogle::token_requests() const {
  // The difference between the two counts is the number of token requests.
  return sent().size() - api_sent().size();
}

std::string FakeGoogle::bearer(std::size_t n) const {
  // n indexes all recorded requests, token requests included. In a single download, index 0 is the
  // token exchange and index 1 the download. substr(7) drops "Bearer ".
  const std::string header = server.requests().at(n).header("Authorization");
  return header.starts_with("Bearer ") ? header.substr(7) : "";
}

}  // namespace console_google::testing
