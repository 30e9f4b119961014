#pragma once

// The HTTP client of the advertising platforms' clients, apart from the
// store clients': it ignores the application's proxy setting (the system's
// proxy variables still apply) and names itself to Apple and Google.
#include <expected>

#include "netkit/http_client.h"
#include "popularity/error.h"

namespace popularity::http {

// "Vantorium-popularity/0.1.2", 60 s per request, 15 s to connect; reply
// bodies are capped. When those settings cannot be built, a client with
// the HTTP layer's defaults; fails only when not even that one starts.
std::expected<netkit::HttpClient, PopularityError> popularity_http_client();

}  // namespace popularity::http
