#pragma once

// Cleans a text that an agent or model server printed before it is kept in
// an error: API keys, bearer tokens, JSON web tokens and named secret values
// become "[redacted]", and the text is capped at 800 characters. Every
// AiError detail passes through here when the error is made.
#include <string>
#include <string_view>

namespace ai {

// Trims Unicode white space at both ends, replaces secrets, then keeps at
// most 800 characters followed by "…". Safe to call from any thread.
std::string redact_secrets(std::string_view text);

}  // namespace ai
