#pragma once

// The engine's developer-console clients: one App Store Connect client and
// one Google Play client per connected account, built on first use from the
// account's secret in the secret storage and kept for the run, so every
// caller shares the client's tokens. Keyed by the account's keychain
// reference, the name its secret is stored under.
//
// Each cache has its own lock, held for one lookup or one insert only; the
// secret read and the client build run without it. Two callers missing on
// one reference at once both build; the later insert wins and both go on
// with the client they built. A failure inserts nothing.
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "console-apple/client.h"
#include "console-google/client.h"
#include "engine/base/api_error.h"
#include "engine/core/engine_config.h"
#include "platform/secret_storage.h"
#include "quor-core/clock.h"

namespace engine {

// The secret kept for an App Store Connect account, as console.connect
// writes it: {"issuerId", "keyId", "privateKeyPem"}.
std::string apple_secret_text(const console_apple::AppleSecret& secret);

// The secret kept for a Google Play account: {"serviceAccountJson",
// "packageNames"}.
struct GoogleSecret {
  std::string service_account_json;
  std::vector<std::string> package_names;
};
std::string google_secret_text(const GoogleSecret& secret);

// Builds a client at the endpoints' addresses (the consoles' own where
// absent); the key's failures come back through the console error maps.
std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> build_asc_client(
    const ConsoleEndpoints& endpoints, std::shared_ptr<const quor_core::Clock> clock,
    const console_apple::AppleSecret& secret);
std::expected<std::shared_ptr<const console_google::PlayClient>, ApiError> build_play_client(
    const ConsoleEndpoints& endpoints, std::shared_ptr<const quor_core::Clock> clock,
    std::string_view service_account_json);

// The Cloud Storage client of an account's Play Console report exports.
std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError>
build_reports_client(const ConsoleEndpoints& endpoints,
                     std::shared_ptr<const quor_core::Clock> clock,
                     std::string_view service_account_json);

class ConsoleClients {
 public:
  ConsoleClients(ConsoleEndpoints endpoints, std::shared_ptr<platform::SecretStorage> secrets,
                 std::shared_ptr<const quor_core::Clock> clock);

  // A cached client is returned without reading the secret storage.
  std::expected<std::shared_ptr<const console_apple::AscClient>, ApiError> apple(
      std::string_view keychain_ref) const;

  struct Google {
    std::shared_ptr<const console_google::PlayClient> client;
    std::vector<std::string> package_names;  // as stored, read on every call
  };
  // Reads the secret on every call for its package names; the client is
  // built only on a miss, so a changed key is seen only after forget().
  std::expected<Google, ApiError> google(std::string_view keychain_ref) const;

  // A reports client built afresh from the account's secret on every call:
  // it is used for one refresh and not kept.
  std::expected<std::shared_ptr<const console_google::PlayReportsClient>, ApiError> play_reports(
      std::string_view keychain_ref) const;

  // Drops the reference's clients; those handed out stay usable.
  void forget(std::string_view keychain_ref) const;

  const ConsoleEndpoints& endpoints() const { return endpoints_; }

 private:
  std::expected<std::string, ApiError> read_secret(std::string_view keychain_ref) const;
  std::expected<GoogleSecret, ApiError> read_google_secret(std::string_view keychain_ref) const;

  const ConsoleEndpoints endpoints_;
  const std::shared_ptr<platform::SecretStorage> secrets_;
  const std::shared_ptr<const quor_core::Clock> clock_;
  mutable std::mutex apple_lock_;
  mutable std::map<std::string, std::shared_ptr<const console_apple::AscClient>, std::less<>>
      apple_;
  mutable std::mutex google_lock_;
  mutable std::map<std::string, std::shared_ptr<const console_google::PlayClient>, std::less<>>
      google_;
};

}  // namespace engine
