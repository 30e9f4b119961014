#include "engine/api/action_credentials.h"

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/action_fields.h"
#include "engine/api/tagged_union.h"
#include "quor-core/json/parsed.h"
#include "quor-core/json/store_names.h"

namespace engine::api {

namespace json = quor_core::json;

const json::RecordDescriptor& json_record(json::Tag<AppleConsoleCredentials>) {
  using R = AppleConsoleCredentials;
  static constexpr json::Field kFields[] = {
      json::field<&R::key_id>("keyId"),
      json::field<&R::issuer_id>("issuerId"),
      json::field<&R::private_key_pem>("privateKeyPem"),
      optional_field<&R::label>("label"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant ConsoleCredentials::Apple",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<GoogleConsoleCredentials>) {
  using R = GoogleConsoleCredentials;
  static constexpr json::Field kFields[] = {
      json::field<&R::service_account_json>("serviceAccountJson"),
      // Absent gives no package; null is refused.
      json::field<&R::package_names>("packageNames", json::Presence::kDefaulted),
      optional_field<&R::label>("label"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant ConsoleCredentials::Google",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<AppleAdsCredentials>) {
  using R = AppleAdsCredentials;
  static constexpr json::Field kFields[] = {
      json::field<&R::client_id>("clientId"), json::field<&R::team_id>("teamId"),
      json::field<&R::key_id>("keyId"),       json::field<&R::private_key_pem>("privateKeyPem"),
      optional_field<&R::org_id>("orgId"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant PopularityCredentials::AppleAds",
                                                  kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<GoogleAdsPlannerCredentials>) {
  using R = GoogleAdsPlannerCredentials;
  static constexpr json::Field kFields[] = {
      json::field<&R::developer_token>("developerToken"),
      json::field<&R::customer_id>("customerId"),
      json::field<&R::refresh_token>("refreshToken"),
      // Absent gives an empty text; null is refused.
      json::field<&R::oauth_client_id>("oauthClientId", json::Presence::kDefaulted),
      json::field<&R::oauth_client_secret>("oauthClientSecret", json::Presence::kDefaulted),
      optional_field<&R::login_customer_id>("loginCustomerId"),
  };
  static constexpr json::RecordDescriptor kRecord{
      "struct variant PopularityCredentials::GoogleAdsPlanner", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<ImportedCredentials>) {
  using R = ImportedCredentials;
  static constexpr json::Field kFields[] = {
      json::field<&R::file_name>("fileName"),
      json::field<&R::content>("content"),
      optional_field<&R::store>("store"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct variant PopularityCredentials::Imported",
                                                  kFields};
  return kRecord;
}

namespace {

// The next value, parsed, as a tree of its own for the tagged union reader.
std::expected<json::Document, json::JsonError> take_tree(json::Source& source) {
  nlohmann::json value;
  TRY(source.take_any(value));
  return json::from_parsed(value);
}

}  // namespace

std::expected<ConsoleCredentials, json::JsonError> read_console_credentials(json::Source& source) {
  static const TaggedUnion kUnion{"internally tagged enum ConsoleCredentials", "store",
                                  quor_core::json_enum_names(json::Tag<quor_core::Store>{}),
                                  /*tag_may_be_index=*/true};
  const json::Document tree = TRY(take_tree(source));
  return read_tagged<ConsoleCredentials>(tree.root(), kUnion);
}

std::expected<PopularityCredentials, json::JsonError> read_popularity_credentials(
    json::Source& source) {
  static const TaggedUnion kUnion{"internally tagged enum PopularityCredentials", "source",
                                  popularity_source_names(), /*tag_may_be_index=*/true};
  const json::Document tree = TRY(take_tree(source));
  return read_tagged<PopularityCredentials>(tree.root(), kUnion);
}

}  // namespace engine::api
