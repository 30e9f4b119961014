// Console accounts against a fake App Store Connect: connecting (the key
// proven first, no secret outliving a failed write), testing,
// disconnecting, and the apps the accounts reach.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "engine/base/console_errors.h"
#include "engine/core/console_apps.h"
#include "engine/views/console_account_list.h"
#include "engine/workflows/console_accounts.h"
#include "libs/console-apple/tests/fake_asc.h"
#include "libs/engine/tests/engine_fixture.h"
#include "storage/repos/console_accounts.h"
#include "storage/repos/projects.h"

namespace engine::testing {
namespace {

namespace repos = storage::repos;
using console_apple::testing::FakeAsc;
using console_apple::testing::page;
using console_apple::testing::resource;
using quor_core::Store;

// A secret storage whose secrets a test can count and read.
class InspectableSecrets final : public platform::SecretStorage {
 public:
  // The map's std::less<> comparator lets a string_view ref be looked up without building a
  // string. An unknown ref gives an empty answer, not an error.
  std::expected<std::optional<std::string>, platform::SecretStorageError> get(
      std::string_view ref) override {
    const std::lock_guard lock(mutex_);
    const auto found = secrets_.find(ref);
    if (found == secrets_.end()) return std::nullopt;
    return found->second;
  }
  std::expected<void, platform::SecretStorageError> set(std::string_view ref,
                                                        std::string_view secret) override {
    const std::lock_guard lock(mutex_);
    // A second set on the same ref replaces its secret.
    secrets_.insert_or_assign(std::string(ref), std::string(secret));
    return {};
  }
  std::expected<void, platform::SecretStorageError> remove(std::string_view ref) override {
    const std::lock_guard lock(mutex_);
    // Removing a ref that is not held still succeeds.
    if (const auto found = secrets_.find(ref); found != secrets_.end()) secrets_.erase(found);
    return {};
  }
  // Returns a copy taken under the lock, so a test can inspect it while the engine keeps using the
  // storage.
  std::map<std::string, std::string, std::less<>> all() {
    const std::lock_guard lock(mutex_);
    return secrets_;
  }

 private:
  // Every member takes this lock before touching secrets_.
  std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> secrets_;
};

class ConsoleAccountsTest : public EngineTest {
 protected:
  ConsoleAccountsTest() {
    // The fixture's secret storage becomes the inspectable one before open_engine, and App Store
    // Connect is pointed at the fake server. By default the apps list answers with one page
    // holding app_.
    secrets_ = store_;
    EngineConfig config;
    config.console_endpoints.app_store_connect_base = asc_.server.url("/");
    open_engine(std::move(config));
    asc_.server.on("GET", "/v1/apps", {{200, page({app_})}});
  }

  // The key and issuer ids carry a space on each side, so tests can see them stored trimmed. The
  // label stays empty unless one is given.
  api::ConsoleConnect apple_connect(std::optional<std::string> label = std::nullopt) const {
    return {.store = Store::Apple,
            .credentials = api::AppleConsoleCredentials{
                .key_id = " " + std::string(console_apple::testing::kKeyId) + " ",
                .issuer_id = " " + std::string(console_apple::testing::kIssuerId) + " ",
                .private_key_pem = asc_.key.private_pem,
                .label = std::move(label)}};
  }

  std::vector<repos::ConsoleAccountRow> accounts() {
    auto lock = engine_->db().lock().value();
    return repos::list_console_accounts(*lock, std::nullopt).value();
  }

  FakeAsc asc_;
  std::shared_ptr<InspectableSecrets> store_ = std::make_shared<InspectableSecrets>();
  nlohmann::json app_ = resource("apps", "123", {{"name", "Focus"}, {"bundleId", "com.focus"}});
};

// With no label, the account is labelled by its identity: the key id and issuer id joined by " ·
// ". The one secret written is JSON holding the trimmed ids and the private key, stored under the
// row's keychain ref.
TEST_F(ConsoleAccountsTest, AGoodKeyIsKeptTrimmedAndTheAccountNamedByIt) {
  ASSERT_TRUE(dispatch(apple_connect()));
  const std::string identity = std::string(console_apple::testing::kKeyId) + " \u00b7 " +
                               std::string(console_apple::testing::kIssuerId);
  const auto rows = accounts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, identity);
  EXPECT_EQ(rows[0].identity, identity);
  EXPECT_EQ(rows[0].status, "ok");
  EXPECT_TRUE(rows[0].keychain_ref.starts_with("console."));
  const auto secrets = store_->all();
  ASSERT_EQ(secrets.size(), 1u);
  const auto secret = nlohmann::json::parse(secrets.at(rows[0].keychain_ref));
  EXPECT_EQ(secret["issuerId"], console_apple::testing::kIssuerId);
  EXPECT_EQ(secret["keyId"], console_apple::testing::kKeyId);
  EXPECT_EQ(secret["privateKeyPem"], asc_.key.private_pem);
}

TEST_F(ConsoleAccountsTest, ConnectingBindsTheOwnAppsTheKeySeesAndNoOthers) {
  struct Added {
    Store store;
    repos::ProjectKind kind;
    std::string app;
    bool bound;
  };
  // Only Mine projects on the Apple store are bound: "123" by its app id, and "com.other" by the
  // bundle id of app 456. These stay unbound: the competitor project of 456, the Mine project of
  // an app the key does not see, and the Google project sharing the id "123".
  const Added added[] = {
      {Store::Apple, repos::ProjectKind::Mine, "123", true},
      {Store::Apple, repos::ProjectKind::Mine, "com.other", true},  // by its bundle id
      {Store::Apple, repos::ProjectKind::Competitor, "456", false},
      {Store::Apple, repos::ProjectKind::Mine, "999", false},
      {Store::Google, repos::ProjectKind::Mine, "123", false},
  };
  asc_.server.on(
      "GET", "/v1/apps",
      {{200,
        page({app_, resource("apps", "456", {{"name", "Other"}, {"bundleId", "com.other"}})})}});
  {
    auto lock = engine_->db().lock().value();
    for (const Added& a : added) {
      ASSERT_TRUE(repos::insert_project(
          *lock, repos::NewProject(a.store, a.kind, "P", "us").with_store_app_id(a.app),
          clock_->now()));
    }
  }
  ASSERT_TRUE(dispatch(apple_connect()));
  const std::int64_t account = accounts().at(0).id;
  auto lock = engine_->db().lock().value();
  const auto projects = repos::list_projects(*lock).value();
  ASSERT_EQ(projects.size(), std::size(added));
  // Pairing projects[i] with added[i] relies on list_projects returning projects in insertion
  // order.
  for (std::size_t i = 0; i < projects.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(projects[i].console_account_id,
              added[i].bound ? std::optional(account) : std::nullopt);
  }
}

TEST_F(ConsoleAccountsTest, AConnectThatFailsLeavesNeitherAccountNorSecret) {
  struct Case {
    std::string name;
    int status;
    std::optional<std::string> label;
    ErrorCode code;
    std::optional<ErrorAction> action;
  };
  // A 401 is refused by the console and asks for the key to be replaced. A 200 with a label of
  // blanks reaches the database and is refused there as invalid input, with no action. In both
  // cases no account row and no secret remain.
  const Case cases[] = {
      {"refused key", 401, std::nullopt, ErrorCode::ConsoleError, ErrorAction::ReplaceKey},
      {"database refuses the row", 200, "   ", ErrorCode::InvalidInput, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asc_.server.on("GET", "/v1/apps",
                   {{c.status, c.status == 200 ? page({app_}) : R"({"errors":[]})"}});
    const auto connected = dispatch(apple_connect(c.label));
    ASSERT_FALSE(connected);
    EXPECT_EQ(connected.error().code, c.code) << connected.error().message;
    EXPECT_EQ(connected.error().action, c.action);
    EXPECT_TRUE(accounts().empty());
    EXPECT_TRUE(store_->all().empty());
  }
}

// Offline, the console was never reached: the connection's failure, not the
// console's answer and not the key's.
TEST(ConsoleErrorMapping, AConsoleThatWasNotReachedIsANetworkError) {
  // An unresolved host maps to a network error for both consoles, with the message prefixed
  // "network error: " and no action.
  const auto offline = netkit::HttpError::unresolved("Could not resolve host: api.example");
  const ApiError apple =
      map_apple_console_error(console_apple::AppleConsoleError::network(offline));
  EXPECT_EQ(apple.code, ErrorCode::NetworkError);
  EXPECT_EQ(apple.message, "network error: " + offline.message());
  EXPECT_EQ(apple.action, std::nullopt);
  const ApiError google =
      map_google_console_error(console_google::GoogleConsoleError::network(offline));
  EXPECT_EQ(google.code, ErrorCode::NetworkError);
  EXPECT_EQ(google.action, std::nullopt);
  // A request that could not be made at all stays the console's error.
  const auto unsendable = netkit::HttpError::invalid_request("bad header");
  // An invalid request maps to a console error instead.
  EXPECT_EQ(map_apple_console_error(console_apple::AppleConsoleError::network(unsendable)).code,
            ErrorCode::ConsoleError);
}

TEST_F(ConsoleAccountsTest, CredentialsOfTheOtherStoreFailBeforeAnyRequest) {
  api::ConsoleConnect connect = apple_connect();
  // Apple credentials under the Google store are refused as invalid input, and the fake server
  // records no request.
  connect.store = Store::Google;
  EXPECT_EQ(dispatch(connect).error(),
            ApiError::invalid_input("credentials are for the other store"));
  EXPECT_TRUE(asc_.sent().empty());
}

TEST_F(ConsoleAccountsTest, ATestRecordsTheRefusalAndDisconnectRemovesRowAndSecret) {
  ASSERT_TRUE(dispatch(apple_connect("Team")));
  const std::string id = std::to_string(accounts()[0].id);
  // After connecting, the key is revoked: the next apps list answers 401.
  asc_.server.on("GET", "/v1/apps", {{401, R"({"errors":[{"detail":"revoked"}]})"}});
  const auto tested = dispatch(api::ConsoleTest{id});
  ASSERT_FALSE(tested);
  EXPECT_EQ(tested.error().action, ErrorAction::ReplaceKey);
  // The test stores "error: " plus the message as the account status, while the view reports just
  // "error".
  EXPECT_EQ(accounts()[0].status, "error: " + tested.error().message);
  EXPECT_EQ(views::console_accounts(*engine_).value()[0]["status"], "error");

  // An unknown id is not found and leaves the one secret in place. The real id removes both row
  // and secret. A non-numeric id is invalid input.
  EXPECT_EQ(dispatch(api::ConsoleDisconnect{"999"}).error().code, ErrorCode::NotFound);
  EXPECT_EQ(store_->all().size(), 1u);
  ASSERT_TRUE(dispatch(api::ConsoleDisconnect{id}));
  EXPECT_TRUE(accounts().empty());
  EXPECT_TRUE(store_->all().empty());
  EXPECT_EQ(dispatch(api::ConsoleTest{"abc"}).error(),
            ApiError::invalid_input("invalid account id \"abc\""));
}

TEST_F(ConsoleAccountsTest, AppsAreMarkedReleasedAndTrackedAsTheirStoreHasThem) {
  ASSERT_TRUE(dispatch(apple_connect()));
  const nlohmann::json other = resource("apps", "456", {{"name", "Other"}, {"bundleId", "b"}});
  asc_.server.on("GET", "/v1/apps", {{200, page({app_, other})}});
  // App 123 has an app info still being prepared, so it is not released. App 456's app infos
  // answer 429.
  asc_.server.on(
      "GET", "/v1/apps/123/appInfos",
      {{200, page({resource("appInfos", "i1", {{"state", "PREPARE_FOR_SUBMISSION"}})})}});
  asc_.server.on("GET", "/v1/apps/456/appInfos", {{429, R"({"errors":[]})"}});
  {
    auto lock = engine_->db().lock().value();
    // Each app has one Mine project, but 456's is on Google Play.
    const std::pair<Store, std::string> bound[] = {{Store::Apple, "123"}, {Store::Google, "456"}};
    for (const auto& [store, app] : bound) {
      ASSERT_TRUE(repos::insert_project(
          *lock,
          repos::NewProject(store, repos::ProjectKind::Mine, "P", "us").with_store_app_id(app),
          clock_->now()));
    }
  }
  const auto apps = list_console_apps(*engine_, Store::Apple).value();
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].id, "123");
  EXPECT_FALSE(apps[0].released);
  EXPECT_TRUE(apps[0].tracked);
  EXPECT_EQ(apps[1].id, "456");
  EXPECT_TRUE(apps[1].released);  // its app infos could not be read
  EXPECT_FALSE(apps[1].tracked);  // only a Google Play project has it
  // Only an Apple account is connected, so the Google list is empty.
  EXPECT_TRUE(list_console_apps(*engine_, Store::Google).value().empty());
}

}  // namespace
}  // namespace engine::testing
