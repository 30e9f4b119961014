#pragma once

// What callers of HttpClient describe and get back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netkit/headers.h"

namespace netkit {

enum class HttpMethod { Get, Head, Post, Put, Patch, Delete, Options };

// Redirects a transfer follows unless its request says otherwise.
inline constexpr int kDefaultMaxRedirects = 10;

// Takes the final answer's body piece by piece as it arrives, with the
// announced total length when there is one. Returning false ends the
// transfer (a Transport error).
using BodySink = std::function<bool(std::string_view piece, std::optional<std::uint64_t> total)>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;  // absolute, possibly with a query already
  // Appended to the URL's query, form-urlencoded ("+" for space).
  std::vector<std::pair<std::string, std::string>> query;
  Headers headers;                  // in order; a name may repeat
  std::optional<std::string> body;  // sent unchanged
  // 0: the first answer is the final one, a redirect included. A request
  // that carries a credential for one origin must not follow a redirect to
  // another one with it.
  int max_redirects = kDefaultMaxRedirects;
  // When set, the body goes here as it arrives instead of into
  // HttpResponse::body, which stays empty: a download written to its file
  // is never held whole in memory. The client's max_body_bytes still bounds
  // what arrives.
  BodySink body_sink;

  explicit HttpRequest(std::string url) : url(std::move(url)) {}

  HttpRequest with_query(std::string name, std::string value) && {
    query.emplace_back(std::move(name), std::move(value));
    return std::move(*this);
  }
};

// A request checked and resolved for sending (see HttpClient::prepare).
struct PreparedRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;  // with the query pairs appended
  Headers headers;  // the request's, then the client's defaults it does not override
  std::optional<std::string> body;
  // Answers with one of these statuses come back with an empty body, which
  // is not downloaded; such an answer counts even when its transfer broke
  // off after the headers.
  std::vector<std::uint16_t> skip_body_statuses;
  int max_redirects = kDefaultMaxRedirects;  // as HttpRequest::max_redirects
  BodySink body_sink;                        // as HttpRequest::body_sink
  // Shortens the client's request_timeout for this transfer (never
  // lengthens it): what is left of a caller's own deadline.
  std::optional<std::chrono::nanoseconds> timeout;
};

// The final answer after redirects, whatever its status.
struct HttpResponse {
  std::uint16_t status = 0;
  std::string url;   // the final URL after redirects, with its query
  Headers headers;   // the final answer's, in order
  std::string body;  // the bytes as sent, decoded from gzip

  bool is_success() const { return status >= 200 && status <= 299; }
};

}  // namespace netkit
