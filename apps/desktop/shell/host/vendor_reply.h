#pragma once

// The reply rule every call to the vendor's service shares: 2xx is
// success (the body unread); 429 is "rate_limited" with the caller's text;
// a failure body {"error": {"code", "message"}} with two texts is passed on
// (a code this program does not know becomes "server_error" with the
// service's message); anything else is "server_error" naming the status.
// No answer at all is "network_error" with the caller's text.
#include <expected>
#include <string_view>

#include "engine/base/api_error.h"
#include "netkit/http_client.h"

namespace vantorium_desktop_lib {

struct VendorCallTexts {
  std::string_view log_target;
  std::string_view transport_failed;  // logged with the field "error"
  std::string_view rejected;          // logged with the field "status" (and "body")
  bool log_body = false;
  std::string_view network_error;
  std::string_view rate_limited;
  std::string_view status_template;  // with one "{}" for the status
};

std::expected<void, engine::ApiError> vendor_reply(
    const std::expected<netkit::HttpResponse, netkit::HttpError>& reply,
    const VendorCallTexts& texts);

}  // namespace vantorium_desktop_lib
