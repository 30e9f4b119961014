/*
 * Tests parse_service_account_key, which reads the text of a service-account JSON key and returns
 * a ServiceAccountKey or an error whose message the tests compare. The table shows the checks
 * running in a fixed order: the overall JSON shape, then type, client_email, private_key_id and
 * private_key, with the first failing check deciding the message. The second test shows that
 * surrounding whitespace is tolerated when checking but kept in the stored values.
 */
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "console-google/service_account.h"
#include "libs/auth/tests/keys.h"

namespace console_google {
namespace {

namespace keys = auth::test_keys;

// Returned for text that is not a single JSON object with the expected field types, including
// duplicate keys, trailing text, a null private_key and a numeric client_id.
constexpr std::string_view kNotAKey =
    "invalid service account credentials: file is not a service account JSON key";
constexpr std::string_view kBadType =
    R"(invalid service account credentials: "type" must be "service_account" (OAuth client files are not supported))";
constexpr std::string_view kBadEmail =
    "invalid service account credentials: client_email must be a "
    "...@...iam.gserviceaccount.com address";
constexpr std::string_view kBadKeyId =
    "invalid service account credentials: private_key_id is missing or malformed";
constexpr std::string_view kBadKey =
    "invalid service account credentials: private_key is not a valid RSA PEM private key";

// "ok" on success so successes and failures share one column.
std::string outcome(std::string_view text) {
  const auto key = parse_service_account_key(text);
  return key ? "ok" : key.error().message();
}

TEST(ServiceAccountKey, ChecksEachFieldInOrder) {
  const keys::GeneratedKey rsa = keys::generate_rsa_key();
  // generate_rsa_key(true) yields a second PEM form that must parse as well.
  const keys::GeneratedKey rsa_pkcs1 = keys::generate_rsa_key(true);
  // auth_uri is a number yet the key parses, so its type goes unchecked, while a numeric client_id
  // fails the shape check.
  const nlohmann::json good = {{"type", "service_account"},
                               {"project_id", "p"},
                               {"private_key_id", "abc123"},
                               {"private_key", rsa.private_pem},
                               {"client_email", "a@p-1.iam.gserviceaccount.com"},
                               {"client_id", "1"},
                               {"auth_uri", 7}};
  // Copies the good key and overrides one field, so each row differs from it in exactly one place.
  const auto with = [&](std::string_view name, nlohmann::json value) {
    nlohmann::json key = good;
    key[std::string(name)] = std::move(value);
    return key.dump();
  };
  // The email must have a local part, an '@' and a subdomain before the lower-case service-account
  // domain; the key id may not contain '-' or be only blanks; a public PEM, the two kRfc test keys
  // and an empty string are all refused.
  const struct {
    std::string text;
    std::string_view outcome;
  } kCases[] = {
      {good.dump(), "ok"},
      {with("private_key", rsa_pkcs1.private_pem), "ok"},
      {with("client_email", " a@p-1.iam.gserviceaccount.com\n"), "ok"},
      {with("private_key_id", "  abc123 "), "ok"},
      {"42", kNotAKey},
      {R"("service_account")", kNotAKey},
      {with("private_key", nullptr), kNotAKey},
      {with("client_id", 5), kNotAKey},
      {R"({"type":"service_account","type":"service_account"})", kNotAKey},
      {good.dump() + " x", kNotAKey},
      {"{}", kBadType},
      // The type decides before anything else is looked at.
      {R"({"type":"authorized_user","client_email":"nobody"})", kBadType},
      {with("type", "Service_account"), kBadType},
      {with("client_email", "a@p-1.iam.GSERVICEACCOUNT.COM"), kBadEmail},
      {with("client_email", "@p-1.iam.gserviceaccount.com"), kBadEmail},
      {with("client_email", "p-1.iam.gserviceaccount.com"), kBadEmail},
      {with("client_email", "a@gserviceaccount.com"), kBadEmail},
      {with("client_email", "a@x.gserviceaccount.com"), "ok"},
      {with("private_key_id", "abc-123"), kBadKeyId},
      {with("private_key_id", " "), kBadKeyId},
      {with("private_key", rsa.public_pem), kBadKey},
      {with("private_key", keys::kRfcKeyPkcs8Pem), kBadKey},
      {with("private_key", keys::kRfcKeyEncryptedPkcs8Pem), kBadKey},
      {with("private_key", ""), kBadKey},
  };
  for (const auto& c : kCases) {
    // The first 120 characters identify the row without dumping a whole PEM key.
    EXPECT_EQ(outcome(c.text), c.outcome) << c.text.substr(0, 120);
  }
}

TEST(ServiceAccountKey, KeepsTheValuesAsRead) {
  const keys::GeneratedKey rsa = keys::generate_rsa_key();
  const nlohmann::json text = {{"type", "service_account"},
                               {"private_key_id", " abc "},
                               {"private_key", rsa.private_pem},
                               {"client_email", " a@p.iam.gserviceaccount.com "}};
  const ServiceAccountKey key = parse_service_account_key(text.dump()).value();
  EXPECT_EQ(key.private_key_id, " abc ");
  EXPECT_EQ(key.client_email, " a@p.iam.gserviceaccount.com ");
  // project_id is absent from this key and reads as empty rather than failing.
  EXPECT_EQ(key.project_id, "");
}

}  // namespace
}  // namespace console_google
