#pragma once

// Reply bodies of the advertising platforms as the clients read them: text,
// cleared of the client's secrets before anything else sees it, and cut to
// an excerpt where a message quotes it.
#include <string>
#include <string_view>
#include <vector>

#include "netkit/http_request.h"

namespace popularity::http {

// The body decoded as UTF-8, each ill-formed sequence read as U+FFFD.
std::string read_body_text(const netkit::HttpResponse& reply);

// Every occurrence of each secret of at least 4 bytes replaced by "***", the
// secrets taken in order over the text as already redacted: as it is, and
// as a server quoting the request back would write it (form-encoded, inside
// a JSON string, in base64). Shorter values match too much ordinary text to
// be searched for.
std::string redact_secret_values(std::string text, const std::vector<std::string_view>& secrets);

// The text trimmed of white space; beyond 300 characters, its first 300 and
// "…".
std::string body_excerpt(std::string_view text);

}  // namespace popularity::http
