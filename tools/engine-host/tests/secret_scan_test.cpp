// Secrets given through the bridge go to the secret storage and to the
// services they are for, nowhere else: both consoles, both advertising
// platforms and a Slack webhook are connected with recognisable secrets,
// against fake services that also fail by repeating the request they got
// (headers and form included); jobs fail and succeed, the board is
// exported. Then every bridge reply, the log at its most detailed and every
// file in the data and runtime folders are searched for each secret, as
// written and URL-, JSON- and base64-encoded.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/console-apple/tests/fake_asc.h"
#include "libs/console-google/tests/fake_google.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/bridge_client.h"
#include "libs/popularity/tests/apple_ads_keys.h"
#include "quor-core/clock.h"
#include "storage/db.h"
#include "storage/repos/keywords.h"
#include "storage/repos/terms.h"
#include "tests/fakes/fake_server.h"
#include "tests/fakes/temp_dir.h"
#include "tools/engine-host/tests/host_process.h"

namespace engine_host::secret_scan {
namespace {

namespace fs = std::filesystem;
using console_apple::testing::page;
using console_apple::testing::resource;
using engine::testing::BridgeClient;
using nlohmann::json;
namespace repos = storage::repos;

// The Play edits routes faked in the constructor are built from this package, and it is sent as
// packageNames when the Google console is connected.
constexpr std::string_view kPackage = "com.example.habits";
constexpr std::string_view kPlannerPath =
    "/v26/customers/1234567890:generateKeywordHistoricalMetrics";
constexpr std::string_view kApplePopularityPath = "/v1/insights/apps/search-term-popularity/query";
constexpr std::string_view kSlackPath = "/services/T0SCAN/B0SECRET/xoxSecretWebhook42";

// Secrets that hold every character an encoding changes.
constexpr std::string_view kDeveloperToken = "devtok-SECRET+7f3a/Q==";
// Between them these hold /, +, =, &, a space, a double quote and a backslash, so the URL, form
// and JSON forms each differ from the plain text.
constexpr std::string_view kRefreshToken = "1//refresh-SECRET+9c2e/x&y=z";
constexpr std::string_view kClientSecret = "GOCSPX-SECRET b81d\"quote\\";
// The test never gives these access tokens to the host. The fakes hand them out when a token
// request is answered, so they are credentials the host only receives.
constexpr std::string_view kPlayAccess = "ya29.play-SECRET-access-1";
constexpr std::string_view kAdsAccess = "ya29.ads-SECRET-access-2";
constexpr std::string_view kAppleAdsAccess = "appleads-SECRET-access-3";

// A JSON error whose message repeats the request.
std::string echo_error(std::string_view field) {
  // The {request-json} marker sits inside a JSON string value; the echoing refusals below put the
  // request there.
  return "{\"error\":\"invalid_grant\",\"" + std::string(field) + "\":\"{request-json}\"}";
}

fakes::Reply json_reply(const json& body) {
  return {200, body.dump(), {{"Content-Type", "application/json"}}};
}

// ---- the forms a secret may take ----

std::string percent_encoded(std::string_view text, bool lower_hex, bool plus_for_space) {
  // Unreserved characters pass through unchanged. Every other byte becomes % plus two hex digits,
  // so / becomes %2F, or %2f with lower_hex. With plus_for_space, a space becomes + as in form
  // bodies.
  const char* digits = lower_hex ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // The cast keeps bytes above 127 from reaching isalnum as negative values and makes the shift
    // by 4 yield the high nibble.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ' && plus_for_space) {
      out += '+';
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    }
  }
  return out;
}

std::string base64(std::string_view bytes, bool url_safe) {
  const char* alphabet = url_safe
                             ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                             : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Only complete three-byte groups are encoded, four characters each. The 22-byte developer token
  // gives 7 groups and 28 characters; its last byte and any padding are left out.
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(v >> shift) & 63];
  }
  return out;  // whole groups only: the rest depends on what follows
}

// Every form the secret may be written in. Base64 is taken at each of the
// three alignments the secret may have inside longer encoded text, without
// the edge characters that depend on its neighbours.
std::map<std::string, std::string> forms_of(std::string_view secret) {
  std::map<std::string, std::string> forms = {
      {"plain", std::string(secret)},
      {"url-encoded", percent_encoded(secret, false, false)},
      {"url-encoded (lower hex)", percent_encoded(secret, true, false)},
      {"form-encoded", percent_encoded(secret, false, true)},
      {"json",
       json(std::string(secret)).dump().substr(1, json(std::string(secret)).dump().size() - 2)},
  };
  for (const bool url_safe : {false, true}) {
    for (std::size_t shift = 0; shift < 3; ++shift) {
      // Prefixing 0, 1 or 2 zero bytes moves the secret across the three-byte group boundaries,
      // covering each way it can line up inside longer encoded text.
      const std::string encoded = base64(std::string(shift, '\0') + std::string(secret), url_safe);
      // With a prefix, the first four characters mix zero bytes with the secret and are dropped.
      // For example, the developer token with one zero byte is 23 bytes: 7 groups, 28 characters,
      // 24 kept.
      const std::size_t skip = shift == 0 ? 0 : 4;  // the group mixing in the neighbour
      // Encoded lengths are multiples of four, so this keeps only forms of at least 16 characters;
      // shorter ones are not searched.
      if (encoded.size() > skip + 12) {
        forms["base64" + std::string(url_safe ? "url" : "") + "+" + std::to_string(shift)] =
            encoded.substr(skip);
      }
    }
  }
  return forms;
}

// A piece of a PEM private key's body that is secret: for a P-256 key in
// PKCS#8 the start of its second line (inside the private scalar), for an
// RSA key a line from the middle (inside the private exponent and primes).
std::string secret_piece_of_pem(const std::string& pem, bool rsa) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits the PEM on newlines, skipping header and footer lines that start with -----; text after
  // the last newline is not collected.
  for (std::size_t end = pem.find('\n'); end != std::string::npos; end = pem.find('\n', start)) {
    const std::string line = pem.substr(start, end - start);
    if (!line.starts_with("-----")) lines.push_back(line);
    start = end + 1;
  }
  // With fewer than three body lines, the whole PEM is searched for instead.
  if (lines.size() < 3) return pem;
  return rsa ? lines[lines.size() / 2] : lines[1].substr(0, 24);
}

// The signature of a JSON Web Token: what makes it a credential.
std::string signature_of(std::string_view token) {
  // Takes everything after the last dot; a token without a dot is searched for whole.
  const std::size_t dot = token.rfind('.');
  return dot == std::string_view::npos ? std::string(token) : std::string(token.substr(dot + 1));
}

// Returns the still form-encoded value of name from an &-separated body, running to the next & or
// to the end, or an empty string when the key is absent.
std::string form_value(std::string_view form, std::string_view name) {
  const std::string key = std::string(name) + "=";
  const std::size_t at = form.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t end = form.find('&', at);
  return std::string(form.substr(at + key.size(), end == std::string_view::npos
                                                      ? std::string_view::npos
                                                      : end - at - key.size()));
}

class SecretScan : public ::testing::Test {
 protected:
  // Routes that answer the same way in both phases are set here, while refuse_by_echo switches the
  // rest. The Apple Ads ACL names account 42 to match the orgId connected later.
  SecretScan() {
    apps_page_ = page({resource("apps", std::string(engine::testing::kFocusTimerId),
                                {{"name", "Focus Timer"}, {"bundleId", "com.calm"}})});
    const std::string edits =
        "/androidpublisher/v3/applications/" + std::string(kPackage) + "/edits";
    google_.server.on("POST", edits, {{200, R"({"id":"7"})"}});
    google_.server.on("GET", edits + "/7/listings",
                      {{200, R"({"listings":[{"language":"en-US","title":"Habit Garden"}]})"}});
    google_.server.on("GET", edits + "/7/details", {{200, R"({"defaultLanguage":"en-US"})"}});
    google_.server.on("DELETE", edits + "/7", {{204}});
    platform_.on("GET", "/v1/acls",
                 {json_reply({{"result",
                               {{"acls",
                                 {{{"adAccount", {{"id", 42}, {"name", "Sleep Inc"}}},
                                   {"roles", {"Read Only"}}}}}}}})});
    // Slack: the webhook's first test is refused with the request repeated.
    slack_.on("POST", std::string(kSlackPath),
              {fakes::Reply::echoing(400, "invalid_token {request}"), {200, "ok"}});
    store_.on("GET", std::string(engine::testing::kLookupPath),
              {{200, engine::testing::focus_timer_lookup()}});
    store_.on("GET", std::string(engine::testing::kAppStoreSearchPath),
              {{200, engine::testing::search_answer({"123"})}});
  }

  // Every service refuses, repeating the request in its refusal, or
  // answers.
  void refuse_by_echo(bool refuse) {
    // refuse is read once per call, so every route registered below either refuses by repeating
    // the request, with 403, 400 or 401 depending on the service, or answers normally.
    const auto either = [&](fakes::Reply refusal, fakes::Reply answer) {
      return std::vector<fakes::Reply>{refuse ? std::move(refusal) : std::move(answer)};
    };
    asc_.server.on("GET", "/v1/apps",
                   either(fakes::Reply::echoing(403, R"({"errors":[{"status":"403",)"
                                                     R"("detail":"{request-json}"}]})"),
                          {200, apps_page_}));
    google_.server.on("POST", "/token",
                      either(fakes::Reply::echoing(400, echo_error("error_description")),
                             console_google::testing::grant(kPlayAccess)));
    // The two advertising token routes share the platform server and differ only by path, matching
    // the /gads/token and /aads/token URLs passed in start.
    platform_.on("POST", "/gads/token",
                 either(fakes::Reply::echoing(400, echo_error("error_description")),
                        json_reply({{"access_token", kAdsAccess}, {"expires_in", 3599}})));
    platform_.on("POST", "/aads/token",
                 either(fakes::Reply::echoing(401, echo_error("error_description")),
                        json_reply({{"access_token", kAppleAdsAccess}, {"expires_in", 3600}})));
    platform_.on("POST", std::string(kPlannerPath),
                 either(fakes::Reply::echoing(403, echo_error("message")), planner_answer()));
    platform_.on("POST", std::string(kApplePopularityPath),
                 either(fakes::Reply::echoing(403, echo_error("message")), apple_answer()));
  }

  // This answer has a row for sleep only, while the planner answer covers both keywords.
  static fakes::Reply apple_answer() {
    return json_reply(json::parse(R"({"result":{"rows":[
      {"searchTerm":"sleep","countryOrRegion":"US","week":"2024-05-05",
       "searchPopularity1to100":80,"searchPopularity1to5":5}]}})"));
  }

  static fakes::Reply planner_answer() {
    return json_reply(
        {{"results",
          {{{"text", "sleep"}, {"keywordMetrics", {{"avgMonthlySearches", "1000"}}}},
           {{"text", "white noise"}, {"keywordMetrics", {{"avgMonthlySearches", "100"}}}}}}});
  }

  testing::HostProcess start() {
    // Every service URL points at a fake. The environment sets the most detailed log level without
    // colour codes, and the log goes to its own folder, which is searched separately as "log".
    return testing::HostProcess({"--data-dir",
                                 data_.path().string(),
                                 "--asc-base",
                                 asc_.server.url("/"),
                                 "--play-api-base",
                                 google_.server.url(console_google::testing::kApiPath),
                                 "--oauth-token-url",
                                 google_.server.url("/token"),
                                 "--google-ads-token-url",
                                 platform_.url("/gads/token"),
                                 "--google-ads-api-base",
                                 platform_.base_url(),
                                 "--apple-ads-token-url",
                                 platform_.url("/aads/token"),
                                 "--apple-ads-api-base",
                                 platform_.url("/v1"),
                                 "--slack-base",
                                 slack_.base_url(),
                                 "--apple-lookup-base",
                                 store_.base_url(),
                                 "--apple-search-base",
                                 store_.url("/search-service"),
                                 "--apple-web-base",
                                 store_.url("/web")},
                                runtime_.path(), log_.path() / "host.log",
                                {"VANTORIUM_LOG=trace", "NO_COLOR=1"});
  }

  // Calls the bridge and keeps the whole reply for the search.
  json call(BridgeClient& client, std::string_view method, const json& params = nullptr) {
    json reply = client.call(method, params);
    // Every reply, success or error, is kept with its method name, and each one becomes a place
    // searched for secrets.
    replies_.push_back(std::string(method) + " -> " + reply.dump());
    return reply;
  }

  // A call expected to succeed; its result.
  json ok(BridgeClient& client, std::string_view method, const json& params = nullptr) {
    const json reply = call(client, method, params);
    EXPECT_FALSE(reply.contains("error")) << method << ": " << reply.dump();
    return reply.value("result", json());
  }

  // A call expected to fail; its error message.
  std::string refused(BridgeClient& client, std::string_view method, const json& params) {
    const json reply = call(client, method, params);
    EXPECT_TRUE(reply.contains("error")) << method << ": " << reply.dump();
    // A reply with no error object or no message yields an empty string, which the callers'
    // non-empty checks then reject.
    return reply.value("error", json::object()).value("message", "");
  }

  void wait_idle(BridgeClient& client) {
    EXPECT_EQ(ok(client, "wait", {{"timeoutMs", 60000}})["idle"], true);
  }

  // The secrets given, and the credentials the fakes saw minted from them.
  std::map<std::string, std::string> secrets() const {
    // The key entries hold only the secret part of each PEM, and the rest are literal values. The
    // loops below add signatures of tokens and assertions the host created and the fakes received,
    // which cannot be known beforehand.
    std::map<std::string, std::string> secrets = {
        {"App Store Connect key", secret_piece_of_pem(asc_.key.private_pem, false)},
        {"Play service account key", secret_piece_of_pem(google_.key().private_key, true)},
        {"Apple Ads key", secret_piece_of_pem(apple_ads_key_.private_pem, false)},
        {"Google Ads developer token", std::string(kDeveloperToken)},
        {"Google Ads refresh token", std::string(kRefreshToken)},
        {"Google Ads client secret", std::string(kClientSecret)},
        {"Slack webhook", std::string(kSlackPath.substr(kSlackPath.rfind("B0")))},
        {"Play access token", std::string(kPlayAccess)},
        {"Google Ads access token", std::string(kAdsAccess)},
        {"Apple Ads access token", std::string(kAppleAdsAccess)},
    };
    // An App Store Connect request without a bearer token adds nothing.
    for (std::size_t n = 0; n < asc_.sent().size(); ++n) {
      if (const std::string bearer = asc_.bearer(n); !bearer.empty()) {
        secrets["App Store Connect token " + std::to_string(n)] = signature_of(bearer);
      }
    }
    for (const auto& request : google_.server.requests()) {
      if (request.path != "/token") continue;
      // The name's number is the map's size before insertion, which grows with each entry, so
      // every assertion gets a name of its own.
      secrets["Play assertion " + std::to_string(secrets.size())] =
          signature_of(form_value(request.body, "assertion"));
    }
    for (const auto& request : platform_.requests()) {
      if (request.path != "/aads/token") continue;
      secrets["Apple Ads client assertion " + std::to_string(secrets.size())] =
          signature_of(form_value(request.body, "client_secret"));
    }
    return secrets;
  }

  console_apple::testing::FakeAsc asc_;
  console_google::testing::FakeGoogle google_;
  fakes::FakeServer platform_;
  fakes::FakeServer slack_;
  fakes::FakeServer store_;
  const popularity::apple_ads::test_keys::GeneratedKey apple_ads_key_ =
      popularity::apple_ads::test_keys::generate_ec_key();
  fakes::TempDir data_;
  fakes::TempDir runtime_;
  fakes::TempDir log_;
  std::vector<std::string> replies_;
  std::string apps_page_;
};

TEST_F(SecretScan, NoSecretLeavesTheCredentialStoreAndItsServices) {
  {
    auto db = storage::open_database(storage::database_file(data_.path()));
    ASSERT_TRUE(db) << db.error().message();
    // Seeding happens before the host starts, and the database handle is released at the end of
    // this scope, before the host opens the same data folder.
    testing::seed_sleep_project(*db, false);
    // Terms to fetch popularity for.
    auto conn = db->lock().value();
    // Each keyword of project 1 gets a manual us term so that popularity fetches have terms to ask
    // about.
    const std::vector<repos::Keyword> keywords = repos::list_keywords(*conn, 1).value();
    for (const repos::Keyword& keyword : keywords) {
      ASSERT_TRUE(repos::upsert_term(*conn, keyword.id, "us", keyword.label,
                                     repos::TermSource::Manual,
                                     quor_core::SystemClock::instance().now()));
    }
  }
  {
    auto host = start();
    const auto line = host.read_line();
    ASSERT_TRUE(line) << "no endpoint line";
    const json endpoint = json::parse(*line);
    {
      BridgeClient client(endpoint["socket"].get<std::string>());
      const std::string token = testing::read_file(endpoint["tokenFile"].get<std::string>());
      ASSERT_EQ(client.call("auth", {{"token", token}})["result"]["ok"], true);

      // Each connection is refused once by a service that repeats the
      // request, then made.
      const json apple = {{"store", "apple"},
                          {"keyId", std::string(console_apple::testing::kKeyId)},
                          {"issuerId", std::string(console_apple::testing::kIssuerId)},
                          {"privateKeyPem", asc_.key.private_pem}};
      const json google = {{"store", "google"},
                           {"serviceAccountJson", google_.key_json()},
                           {"packageNames", {kPackage}}};
      const json ads = {{"source", "google_ads_planner"}, {"developerToken", kDeveloperToken},
                        {"customerId", "123-456-7890"},   {"refreshToken", kRefreshToken},
                        {"oauthClientId", "client-1"},    {"oauthClientSecret", kClientSecret}};
      const json apple_ads = {{"source", "apple_ads"},
                              {"clientId", "SEARCHADS.client-1"},
                              {"teamId", "SEARCHADS.team-1"},
                              {"keyId", "key-1"},
                              {"privateKeyPem", apple_ads_key_.private_pem},
                              {"orgId", "42"}};
      // On the first pass every service refuses by echoing the request, and each connect must
      // return a non-empty error message. On the second pass every service answers and each
      // connect must succeed.
      for (int attempt = 0; attempt < 2; ++attempt) {
        const bool second = attempt == 1;
        refuse_by_echo(!second);
        for (const auto& [store, credentials] : {std::pair{"apple", apple}, {"google", google}}) {
          const json params = {{"store", store}, {"credentials", credentials}};
          if (second) {
            ok(client, "console.connect", params);
          } else {
            EXPECT_FALSE(refused(client, "console.connect", params).empty()) << store;
          }
        }
        const json ads_params = {{"source", ads["source"]}, {"credentials", ads}};
        if (second) {
          ok(client, "popularity.connect", ads_params);
        } else {
          EXPECT_FALSE(refused(client, "popularity.connect", ads_params).empty());
        }
      }
      // Apple Ads keys are first used by a fetch.
      ok(client, "popularity.connect", {{"source", "apple_ads"}, {"credentials", apple_ads}});
      ok(client, "alerts.channels.save",
         {{"slackWebhook", "https://hooks.slack.com" + std::string(kSlackPath)},
          {"email", false},
          {"digest", "instant"}});
      // The first webhook test meets the echoing 400 and the second meets the 200 ok, both set up
      // in the constructor.
      EXPECT_FALSE(refused(client, "alerts.channels.test", {{"channel", "slack"}}).empty());
      ok(client, "alerts.channels.test", {{"channel", "slack"}});

      // A fetch that fails on an answer repeating the request, one that
      // succeeds, a rank check, and the console accounts tested against a
      // service that repeats the request again.
      refuse_by_echo(true);
      // With refusals on, fetch still succeeds as a call; the failure shows up only in the wait
      // result as a failed status.
      ok(client, "popularity.fetch", {{"projectId", "1"}});
      const json failed = ok(client, "wait", {{"timeoutMs", 60000}});
      EXPECT_NE(failed.dump().find("\"status\":\"failed\""), std::string::npos) << failed;
      const json accounts = ok(client, "console_accounts");
      for (const json& account : accounts) {
        // console.test goes through call rather than ok or refused, so its outcome is recorded for
        // the scan but not checked.
        call(client, "console.test", {{"accountId", account["id"]}});
      }
      refuse_by_echo(false);
      // A successful fetch, a rank check and two exports run against normal answers, so the data
      // folder holds results and export files to scan.
      ok(client, "popularity.fetch", {{"projectId", "1"}});
      ok(client, "check.run", {{"projectId", "1"}});
      wait_idle(client);

      ok(client, "export.board", {{"projectId", "1"}, {"format", "csv"}});
      ok(client, "export_data", {{"projectId", "1"}, {"what", "board"}, {"format", "json"}});
      for (const char* read :
           {"get_snapshot", "console_accounts", "popularity_status", "ai_status", "list_alerts"}) {
        // These reads only add their replies to the searched places; their contents are not
        // checked.
        ok(client, read);
      }
      ok(client, "get_board", {{"projectId", "1"}});
    }
    host.close_stdin();
    EXPECT_EQ(host.exit_status(), 0);
  }
  // These checks make sure the webhook and the App Store Connect paths actually ran, so an empty
  // scan cannot pass.
  ASSERT_GE(slack_.requests().size(), 2u) << "the webhook was tested";
  ASSERT_FALSE(asc_.sent().empty());

  // Where a secret could end up: the replies, the log and every file.
  std::map<std::string, std::string> places;
  for (std::size_t i = 0; i < replies_.size(); ++i) {
    places["bridge reply " + std::to_string(i)] = replies_[i];
  }
  places["log"] = testing::read_file(log_.path() / "host.log");
  EXPECT_FALSE(places["log"].empty()) << "the host logged nothing";
  std::size_t files = 0;
  for (const fs::path& folder : {data_.path(), runtime_.path()}) {
    // Only regular files are read, and the count feeds the summary line.
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      places[entry.path().string()] = testing::read_file(entry.path());
      ++files;
    }
  }
  EXPECT_TRUE(fs::exists(data_.path() / "exports")) << "the board was exported";

  const auto planted = secrets();
  std::size_t forms = 0;
  std::vector<std::string> found;
  // Each form of each secret is searched for in each place, and every hit is listed by secret,
  // form and place so the failure message names them all.
  for (const auto& [name, secret] : planted) {
    for (const auto& [form, text] : forms_of(secret)) {
      ++forms;
      for (const auto& [place, content] : places) {
        if (content.find(text) != std::string::npos) {
          found.push_back(name + " (" + form + ") in " + place);
        }
      }
    }
  }
  std::string listed;
  for (const std::string& leak : found) listed += "\n  " + leak;
  EXPECT_TRUE(found.empty()) << "found:" << listed;
  // The summary is printed on success too, showing how many secrets, forms and places were
  // searched.
  std::cout << planted.size() << " secrets in " << forms << " forms searched in " << replies_.size()
            << " bridge replies, the log and " << files << " files; found " << found.size() << "\n";
}

}  // namespace
}  // namespace engine_host::secret_scan
