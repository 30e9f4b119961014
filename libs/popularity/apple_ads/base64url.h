#pragma once

// The URL-safe base64 of JSON Web Tokens: "-" and "_" for "+" and "/", and
// no "=" padding.
#include <span>
#include <string>

namespace popularity::apple_ads {

std::string encode_base64url(std::span<const unsigned char> bytes);

}  // namespace popularity::apple_ads
