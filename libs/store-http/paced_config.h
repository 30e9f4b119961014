#pragma once

// The settings of the paced client of the public store endpoints.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "netkit/http_config.h"
#include "netkit/proxy_mode.h"

namespace store_http {

// The store web pages are asked for as a desktop Safari would.
inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/17.5 Safari/605.1.15";

struct LimiterConfig {
  std::chrono::nanoseconds cooldown = std::chrono::seconds(10);  // least time between two doublings
  double max_multiplier = 4.0;
  std::uint32_t success_run = 20;  // successes that halve the multiplier
  bool fast = false;
  // A factor on every source's spacing: below 1 only where the stores are
  // fakes (tests and benchmarks), so that a long run takes seconds.
  double interval_scale = 1.0;
};

struct RetryPolicy {
  std::chrono::nanoseconds base = std::chrono::seconds(1);  // retry n waits base x n squared
  std::chrono::nanoseconds cap = std::chrono::seconds(30);
  std::uint32_t max_retries = 3;
  // One send, its retries and their back-off waits included, ends by then,
  // each attempt's time-out cut to the time left. Half a minute: a search
  // the user waits for gets a slow answer (20 s) and a quick retry, or
  // every back-off (1 + 4 + 9 s) between quick failures, but a store that
  // drips its answer no longer holds it for four whole time-outs. Not
  // counted: the wait for the first pacing slot (other requests' turn) and
  // the throttle pauses, which are the caller's.
  std::chrono::nanoseconds deadline = std::chrono::seconds(30);
};

struct PacedHttpConfig {
  // The plain client's defaults, with the built-in user agent and bodies
  // capped at kMaxReplyBytes after unpacking: store pages weigh a few MB,
  // and a broken store or a proxy's error page must not fill the memory.
  PacedHttpConfig() {
    http.user_agent = kDefaultUserAgent;
    http.max_body_bytes = netkit::kMaxReplyBytes;
  }

  netkit::HttpConfig http;
  LimiterConfig limiter;
  RetryPolicy retry;

  // The defaults, with VANTORIUM_USER_AGENT (when not blank) and
  // VANTORIUM_PROXY (read with parse_proxy_mode) applied. Values that are
  // not UTF-8 are ignored.
  static PacedHttpConfig from_env();

  PacedHttpConfig with_proxy(netkit::ProxyMode mode) &&;
};

}  // namespace store_http
