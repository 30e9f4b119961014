/*
 * Sends one request through the client's pacer and repeats it on load statuses, sleeping on the
 * pacer's clock between attempts. A reply of any other status is returned after its quota headers
 * reach the pacer, so the client's later requests slow down.
 */
#include "popularity/http/send_with_retry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "netkit/retry_after.h"
#include "quor-core/log.h"

namespace popularity::http {
namespace {

constexpr std::string_view kPopularityHttpLog = "popularity::http";
constexpr std::array<std::uint16_t, 4> kRepeatedStatuses = {429, 502, 503, 504};

bool is_repeated_status(std::uint16_t status) {
  return std::ranges::find(kRepeatedStatuses, status) != kRepeatedStatuses.end();
}

std::optional<std::chrono::nanoseconds> announced_delay(const netkit::Headers& headers) {
  // ratelimit-reset is read only when header_seconds gives nothing for retry-after.
  if (auto delay = netkit::header_seconds(headers, "retry-after")) return delay;
  return netkit::header_seconds(headers, "ratelimit-reset");
}

}  // namespace

std::string transport_word(const netkit::HttpError& error) {
  using Kind = netkit::HttpError::Kind;
  using Stage = netkit::HttpError::Stage;
  if (error.kind == Kind::Timeout) return "timeout";
  if (error.kind == Kind::Transport && error.stage == Stage::Connect) return "connection failed";
  if (error.kind == Kind::Transport && error.stage == Stage::Decode) return "decode failed";
  return "request failed";
}

std::expected<netkit::HttpResponse, PopularityError> send_with_retry(
    const netkit::HttpClient& client, const RetrySettings& settings, RequestPacer& pacer,
    const netkit::HttpRequest& request, std::stop_token stop) {
  auto backoff = settings.initial_backoff;
  for (std::uint32_t attempt = 0;; ++attempt) {
    if (!pacer.wait_turn(stop)) return std::unexpected(PopularityError::Cancelled{});
    auto reply = client.send(request, stop);
    // Cancellation is tested before any other failure, so a stopped request reports Cancelled, not
    // a network error.
    if (!reply && reply.error().kind == netkit::HttpError::Kind::Cancelled) {
      return std::unexpected(PopularityError::Cancelled{});
    }
    if (!reply) return std::unexpected(PopularityError::Network{transport_word(reply.error())});
    if (!is_repeated_status(reply->status)) {
      pacer.note_quota(settings, reply->headers);
      return *std::move(reply);
    }
    const auto delay = announced_delay(reply->headers);
    // attempt counts the repeats already made. With max_retries 5, the sixth refused reply ends
    // the call, carrying that reply's announced delay or none.
    if (attempt >= settings.max_retries)
      return std::unexpected(PopularityError::RateLimited{delay});
    // Without a server delay and with default settings, the waits run 2, 4, 8, 16, 16 s. A
    // retry-after of 90 s is cut to max_wait, 60 s. The back-off doubles even after waits that
    // used the server's delay.
    const auto wait = std::min(delay.value_or(backoff), settings.max_wait);
    quor_core::log::debug(kPopularityHttpLog, "retrying after backoff",
                          {{"status", std::to_string(reply->status)},
                           {"wait", debug_duration(wait)},
                           {"attempt", std::to_string(attempt)}});
    if (!pacer.clock()->sleep(wait, stop)) return std::unexpected(PopularityError::Cancelled{});
    backoff = std::min(backoff * 2, settings.max_backoff);
  }
}

}  // namespace popularity::http
