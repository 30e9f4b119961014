#pragma once

// Secrets kept out of the texts a client passes on: a server that refuses
// a request may quote it back, credentials included, and its answer ends
// up in error messages that are shown, logged and stored.
#include <string>
#include <string_view>
#include <vector>

namespace auth {

// Every occurrence of each secret of at least 4 bytes replaced by "***", the
// secrets taken in order over the text as already redacted: as it is, and
// as a server quoting the request back would write it (form-encoded, inside
// a JSON string, in base64). Shorter values match too much ordinary text to
// be searched for.
std::string redact_secret_values(std::string text, const std::vector<std::string_view>& secrets);

}  // namespace auth
