/*
 * Builds the JSON:API bodies and gzip payloads that tests hand to the fake server, and ties a
 * FakeAsc's key, clock and local server into real AscClient instances. What the server recorded is
 * read back through sent() and bearer(), in arrival order.
 */
#include "libs/console-apple/tests/fake_asc.h"

#include <zlib.h>

namespace console_apple::testing {

nlohmann::json resource(std::string_view type, std::string_view id, nlohmann::json attributes) {
  return {{"type", type}, {"id", id}, {"attributes", std::move(attributes)}};
}

std::string page(std::vector<nlohmann::json> data, std::optional<std::string> next) {
  nlohmann::json answer = {{"data", std::move(data)}};
  if (next) answer["links"]["next"] = *next;
  return answer.dump();
}

std::string single(const nlohmann::json& data) {
  return nlohmann::json{{"data", data}}.dump();
}

// Writes a gzip stream (window bits 16 + MAX_WBITS) in one deflate call. The output buffer is
// sized by deflateBound, so Z_FINISH completes at once, and the string is then cut to total_out.
std::string gzip(std::string_view text) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

FakeAsc::FakeAsc() {
  no_proxy.set("no_proxy", "127.0.0.1").set("NO_PROXY", "127.0.0.1");
}

AppleSecret FakeAsc::secret() const {
  return {std::string(kIssuerId), std::string(kKeyId), key.private_pem};
}

std::shared_ptr<const AscClient> FakeAsc::client(AscConfig config) const {
  // The fake's root and the shared manual clock replace whatever the caller put in these two
  // fields.
  config.base_url = server.url("/");
  config.clock = clock;
  return AscClient::create(secret(), std::move(config)).value();
}

std::vector<Sent> FakeAsc::sent() const {
  std::vector<Sent> out;
  for (const fakes::Request& request : server.requests()) {
    out.push_back({request.method,
                   request.query.empty() ? request.path : request.path + "?" + request.query,
                   request.body});
  }
  return out;
}

std::string FakeAsc::bearer(std::size_t n) const {
  const std::string header = server.requests().at(n).header("Authorization");
  // Seven is the length of "Bearer "; any other header form yields an empty string.
  return header.starts_with("Bearer ") ? header.substr(7) : "";
}

}  // namespace console_apple::testing
