#pragma once

// What the advertising clients put on their requests.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netkit/http_request.h"

namespace popularity::http {

// "Authorization: Bearer <token>". Requests are never logged, so the token
// shows nowhere but on the wire.
void add_bearer(netkit::HttpRequest& request, std::string_view access_token);

// The compact JSON text as the body, with content type "application/json"
// unless the request names one.
void set_json_body(netkit::HttpRequest& request, std::string json_text);

// The fields form-urlencoded in order, with content type
// "application/x-www-form-urlencoded".
void set_form_body(netkit::HttpRequest& request,
                   const std::vector<std::pair<std::string_view, std::string_view>>& fields);

}  // namespace popularity::http
