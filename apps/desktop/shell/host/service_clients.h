#pragma once

// The shell's own two clients of the vendor's service, apart from the
// engine's paced store client: feedback (60 s per request) and alert
// e-mail (30 s), each with its endpoint below the service base URL, the
// user agent "Vantorium/<version>" and the start's proxy choice.
#include <expected>
#include <string>

#include "netkit/http_client.h"
#include "shell/startup_config.h"

namespace vantorium_desktop_lib {

struct ServiceClient {
  std::string endpoint;
  netkit::HttpClient client;
};

struct ServiceClients {
  ServiceClient feedback;
  ServiceClient alert_email;
  // The update check (30 s per request); its endpoint has the platform,
  // processor and version filled in. Bodies are capped at the size an
  // update package may have.
  ServiceClient updates;
};

// Fails with the text the start-up error shows after "host services: ":
// "feedback endpoint: …", "alert email endpoint: …", "update endpoint: …"
// or "http client: …".
std::expected<ServiceClients, std::string> build_service_clients(const StartupConfig& config);

}  // namespace vantorium_desktop_lib
