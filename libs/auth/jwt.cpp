#include "auth/jwt.h"

#include "auth/base64url.h"
#include "quor-core/try.h"

namespace auth {
namespace {

// Signs base64url(header) "." base64url(claims) with `sign` and appends the
// signature.
template <class Sign>
std::expected<std::string, SigningError> sign_jwt(std::string_view header_json,
                                                  std::string_view claims_json, Sign&& sign) {
  std::string token = encode_base64url(header_json) + "." + encode_base64url(claims_json);
  const auto signature = TRY(sign(token));
  token += '.';
  token += encode_base64url(signature);
  return token;
}

}  // namespace

std::expected<std::string, SigningError> sign_es256_jwt(std::string_view header_json,
                                                        std::string_view claims_json,
                                                        const P256PrivateKey& key) {
  return sign_jwt(header_json, claims_json,
                  [&](std::string_view message) { return sign_es256(key, message); });
}

std::expected<std::string, SigningError> sign_rs256_jwt(std::string_view header_json,
                                                        std::string_view claims_json,
                                                        const RsaPrivateKey& key) {
  return sign_jwt(header_json, claims_json,
                  [&](std::string_view message) { return sign_rs256(key, message); });
}

}  // namespace auth
