#pragma once

// Strict standard base64 (RFC 4648: "+" and "/", "=" padding required and
// canonical): any other character, white space inside included, and
// non-zero trailing bits are refused. Texts from outside (a screenshot, an
// update's signature) are read with it.
#include <optional>
#include <string>
#include <string_view>

namespace vantorium_desktop_lib {

std::optional<std::string> decode_base64_strict(std::string_view text);

}  // namespace vantorium_desktop_lib
