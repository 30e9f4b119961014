/*
 * Sets the authorization header and the body of an outgoing request. Each function changes only
 * the request it is given, so a client calls them while building that request.
 */
#include "popularity/http/request_decorations.h"

#include "netkit/url.h"

namespace popularity::http {

void add_bearer(netkit::HttpRequest& request, std::string_view access_token) {
  request.headers.emplace_back("Authorization", "Bearer " + std::string(access_token));
}

void set_json_body(netkit::HttpRequest& request, std::string json_text) {
  if (!netkit::find_header(request.headers, "content-type")) {
    request.headers.emplace_back("Content-Type", "application/json");
  }
  request.body = std::move(json_text);
}

void set_form_body(netkit::HttpRequest& request,
                   const std::vector<std::pair<std::string_view, std::string_view>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    // Name=value pairs are joined by '&' in the vector's order, with no separator before the
    // first; an empty vector leaves an empty body.
    body += netkit::form_urlencode(name) + "=" + netkit::form_urlencode(value);
  }
  request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
  request.body = std::move(body);
}

}  // namespace popularity::http
