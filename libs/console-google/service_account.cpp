/*
 * Reads a service-account key file's six JSON keys into ServiceAccountKey through a field table,
 * then checks the record in a fixed order: type, client e-mail domain, key id characters, and last
 * the PEM key itself. parse_service_account_key reads and then validates.
 * validate_service_account_key ends by calling load_rsa_signing_key, so a key that passes
 * validation has already produced a signature. Every failure is InvalidCredentials with a message
 * naming the field at fault.
 */
#include "console-google/service_account.h"

#include <algorithm>

#include "auth/jwt.h"
#include "quor-core/json/record.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace console_google {

namespace json = quor_core::json;

// All six fields are kDefaulted, so an absent key reads as an empty string and is left for the
// checks below to reject. The table and descriptor are static constexpr, and every call returns a
// reference to the same descriptor.
const json::RecordDescriptor& json_record(json::Tag<ServiceAccountKey>) {
  using P = json::Presence;
  static constexpr json::Field kFields[] = {
      json::field<&ServiceAccountKey::type>("type", P::kDefaulted),
      json::field<&ServiceAccountKey::project_id>("project_id", P::kDefaulted),
      json::field<&ServiceAccountKey::private_key_id>("private_key_id", P::kDefaulted),
      json::field<&ServiceAccountKey::private_key>("private_key", P::kDefaulted),
      json::field<&ServiceAccountKey::client_email>("client_email", P::kDefaulted),
      json::field<&ServiceAccountKey::client_id>("client_id", P::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ServiceAccountKey", kFields};
  return kRecord;
}

namespace {

// ".gserviceaccount.com": what every service account's address ends with.
constexpr std::string_view kServiceAccountDomain = ".gserviceaccount.com";

GoogleConsoleError invalid_credentials(std::string message) {
  return GoogleConsoleError::InvalidCredentials{std::move(message)};
}

// Passes when the first "@" is not at the start, the part after it is at least as long as the
// domain suffix, and the text ends with that suffix. The suffix is 20 bytes, so
// "a@.gserviceaccount.com" (22 bytes, at = 1, 22 - 1 - 1 = 20) passes, and
// "@x.gserviceaccount.com" fails because at is 0.
bool is_service_account_email(std::string_view email) {
  const std::size_t at = email.find('@');
  return at != std::string_view::npos && at > 0 &&
         email.size() - at - 1 >= kServiceAccountDomain.size() &&
         email.ends_with(kServiceAccountDomain);
}

// A non-empty run of ASCII letters and digits: "0a1b2c" passes, while "0a-1b" and "" fail.
bool is_key_id(std::string_view id) {
  return !id.empty() &&
         std::ranges::all_of(id, [](char c) { return quor_core::is_ascii_alnum(c); });
}

}  // namespace

std::expected<ServiceAccountKey, GoogleConsoleError> parse_service_account_key(
    std::string_view text) {
  auto key = json::read_text<ServiceAccountKey>(text);
  // Any read failure (wrong shape, duplicate key, non-string value) collapses into this one
  // message; the reader's own error is not passed on.
  if (!key) return std::unexpected(invalid_credentials("file is not a service account JSON key"));
  // TRY returns the validation error unchanged, so callers see the same message as from
  // validate_service_account_key.
  TRY(validate_service_account_key(*key));
  return *std::move(key);
}

std::expected<void, GoogleConsoleError> validate_service_account_key(const ServiceAccountKey& key) {
  using quor_core::utf8::trim_white_space;
  // Compared exactly and untrimmed, unlike the e-mail and key id below, which are trimmed before
  // their checks.
  if (key.type != "service_account") {
    return std::unexpected(invalid_credentials(
        R"("type" must be "service_account" (OAuth client files are not supported))"));
  }
  if (!is_service_account_email(trim_white_space(key.client_email))) {
    return std::unexpected(
        invalid_credentials("client_email must be a ...@...iam.gserviceaccount.com address"));
  }
  if (!is_key_id(trim_white_space(key.private_key_id))) {
    return std::unexpected(invalid_credentials("private_key_id is missing or malformed"));
  }
  // The key is handed over untrimmed. The loaded key is discarded here; only whether it loads and
  // signs decides the result.
  TRY(load_rsa_signing_key(key.private_key));
  return {};
}

std::expected<auth::RsaPrivateKey, GoogleConsoleError> load_rsa_signing_key(std::string_view pem) {
  const auto key = auth::read_rsa_private_key(pem);
  // The trial signature proves the key usable before any request needs it.
  if (key && auth::sign_rs256_jwt(R"({"typ":"JWT","alg":"RS256"})", R"({"probe":true})", *key)) {
    return *key;
  }
  return std::unexpected(invalid_credentials("private_key is not a valid RSA PEM private key"));
}

}  // namespace console_google
