/*
 * Tests saving tested popularity credentials into a secret store and the account table. The
 * fixture puts a recording secret storage in place before opening the engine. save() builds a fake
 * Apple Ads provider whose connection test returns a scripted status, and account() reads the
 * stored account back. The cases check which answers store an account and with what status. They
 * also check that refused or failed saves leave the earlier account and its secret as they were,
 * using set_refs as the record of every secret written.
 */
#include "engine/workflows/popularity_connect.h"

#include <gtest/gtest.h>

#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/fake_popularity_provider.h"
#include "libs/storage/tests/test_sql.h"
#include "storage/repos/popularity.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using popularity::ProviderStatus;
using quor_core::PopularitySource;
using testing::FakePopularityProvider;

// The in-memory secret storage, remembering every reference a secret was set under.
class RecordingSecretStorage final : public platform::SecretStorage {
 public:
  std::expected<std::optional<std::string>, platform::SecretStorageError> get(
      std::string_view ref) override {
    return inner_.get(ref);
  }
  std::expected<void, platform::SecretStorageError> set(std::string_view ref,
                                                        std::string_view secret) override {
    // A refusal returns before the reference is recorded, so set_refs lists only the secrets that
    // were actually written.
    if (refuse_sets) return std::unexpected(platform::SecretStorageError{"keyring locked"});
    set_refs.emplace_back(ref);
    return inner_.set(ref, secret);
  }
  std::expected<void, platform::SecretStorageError> remove(std::string_view ref) override {
    // Removals pass through unrecorded; a removed secret then reads back as nullopt from secret().
    return inner_.remove(ref);
  }

  // value() throws on a storage error; nullopt means nothing is stored under ref.
  std::optional<std::string> secret(std::string_view ref) { return inner_.get(ref).value(); }

  std::vector<std::string> set_refs;
  bool refuse_sets = false;

 private:
  platform::MemorySecretStorage inner_;
};

// The private key holds a quote and a newline, so the stored record shows them kept and escaped,
// as ATestThatNamesTheAccountConnectsIt checks.
const api::AppleAdsCredentials kAppleAds{.client_id = "SEARCHADS.c1",
                                         .team_id = "SEARCHADS.t1",
                                         .key_id = "k1",
                                         .private_key_pem = "-----BEGIN EC \"KEY\"\n"};

class PopularityConnect : public testing::EngineTest {
 protected:
  PopularityConnect() {
    // The recording storage is installed before open_engine so the engine it opens writes its
    // secrets there.
    secrets_ = store_;
    open_engine();
  }

  std::expected<void, ApiError> save(const ProviderStatus& test_answer,
                                     const api::PopularityCredentials& credentials = kAppleAds) {
    // Each save gets a fresh fake provider that answers its connection test with test_answer.
    auto provider = std::make_shared<FakePopularityProvider>(PopularitySource::AppleAds);
    provider->test_answer = test_answer;
    return save_tested_popularity_source(*engine_, PopularitySource::AppleAds, credentials,
                                         {provider});
  }

  std::optional<repos::PopularityAccount> account() {
    auto lock = engine_->db().lock();
    // value() throws if the read fails; nullopt means no Apple Ads account is stored.
    return repos::get_popularity_account(**lock, PopularitySource::AppleAds).value();
  }

  std::shared_ptr<RecordingSecretStorage> store_ = std::make_shared<RecordingSecretStorage>();
};

TEST_F(PopularityConnect, CredentialsOfAnotherSourceAreRefusedBeforeAnythingIsBuilt) {
  const api::GoogleAdsPlannerCredentials google{
      .developer_token = "d", .customer_id = "1234567890", .refresh_token = "r"};
  // Google credentials given under the Apple Ads source are refused at dispatch, before any secret
  // is set or any event raised.
  EXPECT_EQ(dispatch(api::PopularityConnect{PopularitySource::AppleAds, google}),
            std::unexpected(ApiError::invalid_input("credentials are for a different source")));
  EXPECT_TRUE(store_->set_refs.empty());
  EXPECT_TRUE(drain_events().empty());
}

TEST_F(PopularityConnect, TheBuildersRefusalIsTheAnswerAndNothingIsStored) {
  api::AppleAdsCredentials blank = kAppleAds;
  // A blank team_id makes the credential builder refuse. Its message becomes the PopularityError,
  // and neither a secret nor an account is written.
  blank.team_id = "";
  EXPECT_EQ(dispatch(api::PopularityConnect{PopularitySource::AppleAds, blank}),
            std::unexpected(ApiError(ErrorCode::PopularityError,
                                     "not configured: Apple Ads credentials missing: team_id")));
  EXPECT_TRUE(store_->set_refs.empty());
  EXPECT_FALSE(account());
}

TEST_F(PopularityConnect, ATestThatNamesTheAccountConnectsIt) {
  // A status built from an account name is stored as "ok" and supplies both label and identity;
  // last_tested_at is the fixture clock's time.
  ASSERT_TRUE(save(popularity::status_of(std::string("ad account 42"))));
  const auto saved = account();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->label, "ad account 42");
  EXPECT_EQ(saved->identity, "ad account 42");
  EXPECT_EQ(saved->status, "ok");
  EXPECT_EQ(saved->last_tested_at, clock_->now());
  EXPECT_TRUE(saved->keychain_ref.starts_with("popularity."));
  // The secret is the credentials' compact record, exactly as pasted.
  EXPECT_EQ(store_->secret(saved->keychain_ref),
            R"({"source":"apple_ads","clientId":"SEARCHADS.c1","teamId":"SEARCHADS.t1",)"
            R"("keyId":"k1","privateKeyPem":"-----BEGIN EC \"KEY\"\n","orgId":null})");
}

TEST_F(PopularityConnect, AnUntestedOrFailingPlatformStillStoresTheAccount) {
  // Neither an empty status nor a failing one blocks the save. The label falls back to "AppleAds",
  // no identity is kept, and the status reads "untested" or "error: " followed by the failure.
  const std::pair<ProviderStatus, std::string> cases[] = {
      {ProviderStatus{}, "untested"},
      {ProviderStatus{ProviderStatus::Failing{"network error: refused"}},
       "error: network error: refused"},
  };
  for (const auto& [answer, status] : cases) {
    ASSERT_TRUE(save(answer)) << status;
    const auto saved = account();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->label, "AppleAds");
    EXPECT_EQ(saved->identity, std::nullopt);
    EXPECT_EQ(saved->status, status);
  }
}

TEST_F(PopularityConnect, RefusedCredentialsLeaveThePreviousAccountAsItWas) {
  ASSERT_TRUE(save(popularity::status_of(std::string("ad account 1"))));
  const auto before = account();
  // A NotConnected answer becomes a PopularityError that asks for the key to be replaced. The
  // earlier account keeps its reference and its "ok" status, and set_refs still holds one entry,
  // so the refused credentials were never stored.
  const auto refused =
      save(ProviderStatus{ProviderStatus::NotConnected{"authentication failed: invalid_client"}});
  EXPECT_EQ(refused, std::unexpected(ApiError(ErrorCode::PopularityError,
                                              "authentication failed: invalid_client",
                                              ErrorAction::ReplaceKey)));
  EXPECT_EQ(account()->keychain_ref, before->keychain_ref);
  EXPECT_EQ(account()->status, "ok");
  EXPECT_EQ(store_->set_refs.size(), 1u);
}

// A second save with new credentials (org id 42) gets a new reference, removes the first secret
// and leaves a single account row.
TEST_F(PopularityConnect, ReconnectingReplacesTheAccountAndRemovesTheOldSecret) {
  ASSERT_TRUE(save(ProviderStatus{}));
  const std::string first = account()->keychain_ref;
  api::AppleAdsCredentials with_org = kAppleAds;
  with_org.org_id = "42";
  ASSERT_TRUE(save(ProviderStatus{}, with_org));
  const std::string second = account()->keychain_ref;
  EXPECT_NE(first, second);
  EXPECT_EQ(store_->secret(first), std::nullopt);
  EXPECT_TRUE(store_->secret(second)->ends_with(R"("orgId":"42"})"));
  auto lock = engine_->db().lock();
  EXPECT_EQ(repos::list_popularity_accounts(**lock)->size(), 1u);
}

TEST_F(PopularityConnect, AFailedDatabaseWriteTakesTheNewSecretBackOut) {
  ASSERT_TRUE(save(ProviderStatus{}));
  const std::string kept = account()->keychain_ref;
  {
    auto lock = engine_->db().lock();
    // The triggers abort both inserts and updates on the accounts table, so the save fails whether
    // it adds the row or replaces it.
    ASSERT_TRUE(storage::testing::test_sql(**lock).execute_batch(
        "CREATE TRIGGER no_insert BEFORE INSERT ON popularity_accounts "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
        "CREATE TRIGGER no_update BEFORE UPDATE ON popularity_accounts "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
  }
  EXPECT_FALSE(save(popularity::status_of(std::string("ad account 9"))));
  // Two sets were made, the first save's and the failed one's; the second secret has been removed
  // again.
  ASSERT_EQ(store_->set_refs.size(), 2u);
  EXPECT_EQ(store_->secret(store_->set_refs.back()), std::nullopt);
  // The connection that was there stays whole.
  EXPECT_EQ(account()->keychain_ref, kept);
  EXPECT_TRUE(store_->secret(kept));
}

TEST_F(PopularityConnect, AKeyringThatRefusesTheSecretStoresNothing) {
  // With the keyring refusing, the save fails with SecretStorageError prefixed "keychain error: ",
  // and no account row is written.
  store_->refuse_sets = true;
  EXPECT_EQ(save(ProviderStatus{}), std::unexpected(ApiError(ErrorCode::SecretStorageError,
                                                             "keychain error: keyring locked")));
  EXPECT_FALSE(account());
}

}  // namespace
}  // namespace engine::workflows
