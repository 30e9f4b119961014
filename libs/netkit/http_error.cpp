/*
 * Builds HttpError values through named factories and classifies them for callers. Each factory
 * sets the kind plus only the fields that kind reads: status and pause for Throttled, status and
 * url for Status, detail for the rest. refused and unresolved are Transport errors at the Connect
 * stage, each with its own flag set. is_retryable, is_connection_failure and message read these
 * fields back.
 */
#include "netkit/http_error.h"

#include <fmt/format.h>

#include <utility>

namespace netkit {

HttpError HttpError::throttled(std::uint16_t status, std::chrono::seconds pause) {
  HttpError error(Kind::Throttled);
  error.status = status;
  error.pause = pause;
  return error;
}

HttpError HttpError::status_error(std::uint16_t status, std::string url) {
  HttpError error(Kind::Status);
  error.status = status;
  error.url = std::move(url);
  return error;
}

namespace {

HttpError with_detail(HttpError::Kind kind, std::string detail) {
  HttpError error(kind);
  error.detail = std::move(detail);
  return error;
}

}  // namespace

HttpError HttpError::timeout(std::string detail) {
  return with_detail(Kind::Timeout, std::move(detail));
}

HttpError HttpError::transport(std::string detail, Stage stage) {
  HttpError error = with_detail(Kind::Transport, std::move(detail));
  error.stage = stage;
  return error;
}

HttpError HttpError::refused(std::string detail) {
  // Built on transport, so the Connect stage and detail are set before the flag.
  HttpError error = transport(std::move(detail), Stage::Connect);
  error.connection_refused = true;
  return error;
}

HttpError HttpError::unresolved(std::string detail) {
  HttpError error = transport(std::move(detail), Stage::Connect);
  error.host_unresolved = true;
  return error;
}

HttpError HttpError::invalid_request(std::string detail) {
  return with_detail(Kind::InvalidRequest, std::move(detail));
}

HttpError HttpError::config(std::string detail) {
  return with_detail(Kind::Config, std::move(detail));
}

HttpError HttpError::cancelled() {
  return HttpError(Kind::Cancelled);
}

bool HttpError::is_retryable() const {
  switch (kind) {
    case Kind::Timeout:
      return true;
    // A body past the cap would be past it again.
    case Kind::Transport:
      // An unresolved host is not retried, though a refused connection is.
      return !host_unresolved && stage != Stage::Body;
    case Kind::Status:
      // For example 503 retries and 404 does not. A Throttled error falls to the default branch
      // and returns false.
      return status >= 500;
    default:
      return false;
  }
}

bool HttpError::is_connection_failure() const {
  if (kind == Kind::Timeout) return true;
  // Connect and Other stages count as connection failures. A decode error or a body past the cap
  // means the server was reached.
  return kind == Kind::Transport && stage != Stage::Decode && stage != Stage::Body;
}

std::string HttpError::message() const {
  switch (kind) {
    case Kind::Throttled:
      return fmt::format("blocked by remote (HTTP {}); pause for {}s", status, pause.count());
    case Kind::Status:
      return fmt::format("HTTP {} from {}", status, url);
    case Kind::Timeout:
      return "request timed out: " + detail;
    case Kind::Transport:
      return "transport error: " + detail;
    case Kind::InvalidRequest:
      return "invalid request: " + detail;
    case Kind::Config:
      return "http client configuration error: " + detail;
    case Kind::Cancelled:
      return "request cancelled";
  }
  // Reached only when kind holds a value outside the enumerators.
  return detail;
}

}  // namespace netkit
