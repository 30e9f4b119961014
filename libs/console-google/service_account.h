#pragma once

// The service-account key file a user supplies for a Google Play Console
// account: reading it, checking it, and its RSA signing key.
#include <expected>
#include <string>
#include <string_view>

#include "auth/rs256.h"
#include "console-google/error.h"

namespace console_google {

// The key file as read; a key that is missing reads as "". Other keys are
// ignored.
struct ServiceAccountKey {
  std::string type;
  std::string project_id;
  std::string private_key_id;
  std::string private_key;
  std::string client_email;
  std::string client_id;
};

// Reads the JSON text, then checks it (validate_service_account_key). The
// record holds the values as read, untrimmed. Text that is no such record
// (not an object, a key twice, a value that is no string) fails with
// InvalidCredentials "file is not a service account JSON key".
std::expected<ServiceAccountKey, GoogleConsoleError> parse_service_account_key(
    std::string_view json);

// In order, the first failure winning (all InvalidCredentials): the type,
// the client e-mail (trimmed) of Google's service-account domain, the key
// id (trimmed) of ASCII letters and digits, the private key.
std::expected<void, GoogleConsoleError> validate_service_account_key(const ServiceAccountKey& key);

// The RSA key of a PKCS#1 or PKCS#8 PEM block, proven by a trial signature.
// Anything else fails with InvalidCredentials "private_key is not a valid
// RSA PEM private key".
std::expected<auth::RsaPrivateKey, GoogleConsoleError> load_rsa_signing_key(std::string_view pem);

}  // namespace console_google
