#pragma once

// What callers of HttpClient::send describe and get back.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "netkit/headers.h"

namespace netkit {

enum class HttpMethod { Get, Post };

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;  // absolute, possibly with a query already
  // Appended to the URL's query, form-urlencoded ("+" for space).
  std::vector<std::pair<std::string, std::string>> query;
  Headers headers;                  // in order; a name may repeat
  std::optional<std::string> body;  // sent unchanged

  explicit HttpRequest(std::string url) : url(std::move(url)) {}

  HttpRequest with_query(std::string name, std::string value) && {
    query.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
};

// A 2xx answer.
struct HttpResponse {
  std::uint16_t status = 0;
  std::string url;   // the final URL after redirects, with its query
  std::string body;  // decoded from gzip; invalid UTF-8 replaced by U+FFFD
};

}  // namespace netkit
