#pragma once

// Alert e-mail through the vendor's service: the batch as one JSON body;
// the service writes and sends the e-mail (the request names no
// recipient).
#include <expected>
#include <stop_token>
#include <string>

#include "engine/base/api_error.h"
#include "engine/core/alert_email.h"
#include "shell/host/service_clients.h"

namespace vantorium_desktop_lib {

// {"kind", "alerts": [{"app", "keyword", "market", "from", "to"}]}, compact.
std::string alert_email_body(const engine::AlertEmailRequest& request);

std::expected<void, engine::ApiError> post_alert_email(const ServiceClient& service,
                                                       const engine::AlertEmailRequest& request,
                                                       std::stop_token stop);

}  // namespace vantorium_desktop_lib
