#pragma once

// The credentials that "console.connect" and "popularity.connect" carry:
// unions tagged by their own "store" or "source" entry (a name, or the
// alternative's position). The texts are the user's secrets, kept exactly
// as given; never log them.
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::api {

// An App Store Connect API key.
struct AppleConsoleCredentials {
  std::string key_id;
  std::string issuer_id;
  std::string private_key_pem;
  std::optional<std::string> label{};

  friend bool operator==(const AppleConsoleCredentials&, const AppleConsoleCredentials&) = default;
};

// A Google Cloud service-account key file, kept as text.
struct GoogleConsoleCredentials {
  std::string service_account_json;
  std::vector<std::string> package_names{};  // empty when not given
  std::optional<std::string> label{};

  friend bool operator==(const GoogleConsoleCredentials&,
                         const GoogleConsoleCredentials&) = default;
};

// Tagged "store": "apple" or "google".
using ConsoleCredentials = std::variant<AppleConsoleCredentials, GoogleConsoleCredentials>;

// An Apple Ads API user.
struct AppleAdsCredentials {
  std::string client_id;
  std::string team_id;
  std::string key_id;
  std::string private_key_pem;
  std::optional<std::string> org_id{};

  friend bool operator==(const AppleAdsCredentials&, const AppleAdsCredentials&) = default;
};

// A Google Ads keyword-planner account.
struct GoogleAdsPlannerCredentials {
  std::string developer_token;
  std::string customer_id;
  std::string refresh_token;
  std::string oauth_client_id{};      // empty when not given
  std::string oauth_client_secret{};  // empty when not given
  std::optional<std::string> login_customer_id{};

  friend bool operator==(const GoogleAdsPlannerCredentials&,
                         const GoogleAdsPlannerCredentials&) = default;
};

// A CSV file of popularity scores, sent whole.
struct ImportedCredentials {
  std::string file_name;
  std::string content;
  std::optional<quor_core::Store> store{};

  friend bool operator==(const ImportedCredentials&, const ImportedCredentials&) = default;
};

// Tagged "source": "apple_ads", "google_ads_planner" or "imported".
using PopularityCredentials =
    std::variant<AppleAdsCredentials, GoogleAdsPlannerCredentials, ImportedCredentials>;

const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AppleConsoleCredentials>);
const quor_core::json::RecordDescriptor& json_record(
    quor_core::json::Tag<GoogleConsoleCredentials>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AppleAdsCredentials>);
const quor_core::json::RecordDescriptor& json_record(
    quor_core::json::Tag<GoogleAdsPlannerCredentials>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ImportedCredentials>);

std::expected<ConsoleCredentials, quor_core::json::JsonError> read_console_credentials(
    quor_core::json::Source& source);
std::expected<PopularityCredentials, quor_core::json::JsonError> read_popularity_credentials(
    quor_core::json::Source& source);

}  // namespace engine::api
