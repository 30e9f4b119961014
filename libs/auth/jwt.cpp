#include "auth/jwt.h"

#include "auth/base64url.h"
#include "quor-core/try.h"

namespace auth {

std::expected<std::string, SigningError> sign_es256_jwt(std::string_view header_json,
                                                        std::string_view claims_json,
                                                        const P256PrivateKey& key) {
  std::string token = encode_base64url(header_json) + "." + encode_base64url(claims_json);
  const Es256Signature signature = TRY(sign_es256(key, token));
  token += '.';
  token += encode_base64url(signature);
  return token;
}

}  // namespace auth
