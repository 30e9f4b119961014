#pragma once

// Reply bodies of the advertising platforms as the clients read them: text
// (cleared of the client's secrets by auth::redact_secret_values before
// anything else sees it), cut to an excerpt where a message quotes it.
#include <string>
#include <string_view>

#include "netkit/http_request.h"

namespace popularity::http {

// The body decoded as UTF-8, each ill-formed sequence read as U+FFFD.
std::string read_body_text(const netkit::HttpResponse& reply);

// The text trimmed of white space; beyond 300 characters, its first 300 and
// "…".
std::string body_excerpt(std::string_view text);

}  // namespace popularity::http
