#pragma once

// Hands a batch of rank alerts to the user's outside channels (a chat
// webhook, e-mail). The rank-check job sends each check's new alerts when the
// rhythm is "instant"; the scheduler sends one summary a day when it is
// "daily". Without a sender of its own the engine delivers through the stored
// channels (send_alert_summary); tests may give it a recording one.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"

namespace engine {

// One alert as delivered.
struct AlertLine {
  std::string project;  // the project's name; empty when it no longer exists
  std::string phrase;
  std::string country;                // lower case as stored
  std::optional<std::uint32_t> from;  // absent = not ranked
  std::optional<std::uint32_t> to;

  friend bool operator==(const AlertLine&, const AlertLine&) = default;
};

inline constexpr std::string_view kInstantAlertsTitle = "Vantorium rank alerts";
inline constexpr std::string_view kDailyDigestTitle = "Vantorium daily rank summary";

// The most alerts one Slack message or one e-mail carries.
inline constexpr std::size_t kMaxDeliveredAlerts = 50;

class AlertSender {
 public:
  virtual ~AlertSender() = default;
  // Delivers `alerts` under `title` to every channel that is on. An empty
  // batch sends nothing. Runs on the caller's thread with no lock held.
  virtual std::expected<void, ApiError> send_alert_summary(std::string_view title,
                                                           std::span<const AlertLine> alerts) = 0;
};

}  // namespace engine
