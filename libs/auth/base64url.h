#pragma once

// The URL-safe base64 of JSON Web Tokens: "-" and "_" for "+" and "/", and
// no "=" padding.
#include <span>
#include <string>
#include <string_view>

namespace auth {

std::string encode_base64url(std::span<const unsigned char> bytes);
std::string encode_base64url(std::string_view text);

}  // namespace auth
