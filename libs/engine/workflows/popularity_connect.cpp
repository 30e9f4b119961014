/*
 * Connects a popularity source. It checks that the credentials belong to the claimed source, and
 * imports a pasted file directly. Otherwise it builds and tests an advertising provider, writes
 * the credentials as compact JSON to the secret storage and records the account with its status.
 * Last, it removes the replaced account's secret and rebuilds the registry. The account row is
 * written inside keep_secret_for's callback, which receives the new reference, so the row and the
 * secret are created together.
 */
#include "engine/workflows/popularity_connect.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "engine/base/db_call.h"
#include "engine/base/json_writers.h"
#include "engine/base/secret_storage.h"
#include "engine/core/engine.h"
#include "engine/workflows/keyword_import.h"
#include "engine/workflows/popularity_sources.h"
#include "quor-core/json/writer.h"
#include "storage/repos/popularity.h"
#include "storage/sql.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;
using popularity::account_status_text;
using popularity::ProviderStatus;
using quor_core::PopularitySource;

// Maps the variant's alternative to its source: the two advertising kinds by name, anything else
// as Imported. The connect compares this with the requested source.
PopularitySource credentials_source(const api::PopularityCredentials& credentials) {
  if (std::holds_alternative<api::AppleAdsCredentials>(credentials))
    return PopularitySource::AppleAds;
  if (std::holds_alternative<api::GoogleAdsPlannerCredentials>(credentials))
    return PopularitySource::GoogleAdsPlanner;
  return PopularitySource::Imported;
}

// Compact JSON, the tag first, then every field in the record's order; an
// absent optional text is null. The texts are kept exactly as pasted.
class SecretJson {
 public:
  // The source member is always written first, which lets every field below start with a comma
  // without ever producing a leading one.
  explicit SecretJson(PopularitySource source) {
    text_ = R"({"source":)";
    append_value(to_text(source));
  }

  SecretJson& field(std::string_view key, const std::optional<std::string>& value) {
    text_ += ',';
    quor_core::json::append_string(text_, key);
    text_ += ':';
    if (value) {
      append_value(*value);
    } else {
      text_ += "null";
    }
    return *this;
  }

  // Moves the text out, so the builder is spent; each chain calls it exactly once, last.
  std::string finish() {
    text_ += '}';
    return std::move(text_);
  }

 private:
  void append_value(std::string_view value) { quor_core::json::append_string(text_, value); }

  std::string text_;
};

// With every optional unset this gives the source member followed by "clientId":null through
// "orgId":null, five fields in this order.
std::string secret_text(const api::AppleAdsCredentials& apple) {
  return SecretJson(PopularitySource::AppleAds)
      .field("clientId", apple.client_id)
      .field("teamId", apple.team_id)
      .field("keyId", apple.key_id)
      .field("privateKeyPem", apple.private_key_pem)
      .field("orgId", apple.org_id)
      .finish();
}

std::string secret_text(const api::GoogleAdsPlannerCredentials& google) {
  return SecretJson(PopularitySource::GoogleAdsPlanner)
      .field("developerToken", google.developer_token)
      .field("customerId", google.customer_id)
      .field("refreshToken", google.refresh_token)
      .field("oauthClientId", google.oauth_client_id)
      .field("oauthClientSecret", google.oauth_client_secret)
      .field("loginCustomerId", google.login_customer_id)
      .finish();
}

std::string secret_text(const api::ImportedCredentials&) {
  return {};  // never kept: the file is imported instead
}

// The first provider's outcome; none counts as untested.
ProviderStatus test_outcome(const popularity::ProviderList& built) {
  auto results = popularity::test_providers(built);
  if (results.empty()) return {};
  return std::move(results.front().result);
}

// The account a connect writes: a connected test names it, else the
// source's own name stands in.
repos::NewAccount new_account(PopularitySource source, const ProviderStatus& outcome,
                              std::string keychain_ref) {
  // A connected test's detail fills both the first and the third field of the account; any other
  // outcome sets only the source's display name and the reference.
  if (const auto* connected = std::get_if<ProviderStatus::Connected>(&outcome.state)) {
    return {connected->detail, std::move(keychain_ref), connected->detail};
  }
  return {std::string(display_name(source)), std::move(keychain_ref)};
}

// Reads the replaced account, then writes the new one with its status in
// one savepoint. Returns the replaced account's reference.
std::expected<std::optional<std::string>, ApiError> write_account(const Engine& engine,
                                                                  PopularitySource source,
                                                                  const repos::NewAccount& account,
                                                                  const std::string& status) {
  // The replaced account is read before the upsert, because the upsert overwrites the row for this
  // source and its old keychain_ref would be lost.
  const auto replaced = TRY(with_db(engine.db(), [source](storage::Connection& conn) {
    return repos::get_popularity_account(conn, source);
  }));
  const quor_core::TimePoint now = engine.clock().now();
  // The account and its status are written in one run_atomic call, so a failing status write does
  // not leave the new account behind without one.
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return storage::run_atomic(conn, [&]() -> std::expected<void, storage::StorageError> {
      TRY(repos::upsert_popularity_account(conn, source, account, now));
      return repos::set_popularity_account_status(conn, source, status, now);
    });
  }));
  // With no earlier account there is no old reference for the caller to remove.
  if (!replaced) return std::nullopt;
  return replaced->keychain_ref;
}

}  // namespace

std::expected<void, ApiError> connect_popularity_source(
    const Engine& engine, PopularitySource source, const api::PopularityCredentials& credentials) {
  // A mismatch fails before anything is built, imported or stored.
  if (credentials_source(credentials) != source) {
    return std::unexpected(ApiError::invalid_input("credentials are for a different source"));
  }
  // The file's store defaults to Apple when the file names none.
  if (const auto* file = std::get_if<api::ImportedCredentials>(&credentials)) {
    // A file is imported, not kept: nothing goes to the secret storage.
    TRY(import_csv_file(engine, file->file_name, file->content,
                        file->store.value_or(quor_core::Store::Apple), std::nullopt));
    return {};
  }
  // The provider is built from an empty list rather than from the registry, so the test that
  // follows sees only the new credentials.
  const auto built = TRY(build_ads_popularity_provider(engine, {}, credentials));
  return save_tested_popularity_source(engine, source, credentials, built);
}

std::expected<void, ApiError> save_tested_popularity_source(
    const Engine& engine, PopularitySource source, const api::PopularityCredentials& credentials,
    const popularity::ProviderList& built) {
  const ProviderStatus outcome = test_outcome(built);
  // Only NotConnected stops the connect. Any other outcome goes on to be stored and is recorded
  // through account_status_text.
  if (const auto* refused = std::get_if<ProviderStatus::NotConnected>(&outcome.state)) {
    return std::unexpected(
        ApiError(ErrorCode::PopularityError, refused->reason, ErrorAction::ReplaceKey));
  }

  // std::visit dispatches to the secret_text overload for the held alternative; the imported
  // overload gives an empty text.
  const std::string secret =
      std::visit([](const auto& variant) { return secret_text(variant); }, credentials);
  // Captured out of the callback so the check below can tell the new reference from the replaced
  // one.
  std::string keychain_ref;
  const auto replaced =
      keep_secret_for(engine.secrets(), "popularity", secret, [&](const std::string& reference) {
        keychain_ref = reference;
        return write_account(engine, source, new_account(source, outcome, reference),
                             account_status_text(outcome));
      });
  if (!replaced) return std::unexpected(replaced.error());
  // The old secret is removed only when a previous account existed and its reference differs from
  // the new one. If the two were equal, removing it would delete the credentials just stored.
  if (*replaced && **replaced != keychain_ref) {
    // A secret left behind is only clutter in the keyring; the connect stands.
    (void)engine.secrets().remove(**replaced);
  }
  // The registry is rebuilt from the stored rows, so the new account's provider takes effect only
  // through this reload.
  return reload_popularity_registry(engine);
}

}  // namespace engine::workflows
