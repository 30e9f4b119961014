#pragma once

// HTTP clients that an arm builds for itself (the popularity and alert
// clients) fail only on a bad configuration, which is the program's fault.
#include <expected>
#include <utility>

#include "engine/base/api_error.h"
#include "netkit/http_error.h"

namespace engine {

// The builder's error as internal "http client: <error>".
ApiError internal_http_client_error(const netkit::HttpError& error);

template <typename Client>
std::expected<Client, ApiError> internal_http_client_error(
    std::expected<Client, netkit::HttpError> built) {
  if (!built) return std::unexpected(internal_http_client_error(built.error()));
  return *std::move(built);
}

}  // namespace engine
