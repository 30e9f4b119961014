#pragma once

// Hands a batch of rank alerts to the user's outside channels (a chat
// webhook, e-mail). The rank-check job sends each check's new alerts when the
// rhythm is "instant"; the scheduler sends one summary a day when it is
// "daily". A sender is built with what it delivers through; tests give the
// engine a recording sender.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/api_error.h"
#include "storage/shared_connection.h"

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

class AlertSender {
 public:
  virtual ~AlertSender() = default;
  // Delivers `alerts` under `title` to every channel that is on. An empty
  // batch sends nothing. Runs on the caller's thread with no lock held.
  virtual std::expected<void, ApiError> send_alert_summary(std::string_view title,
                                                           std::span<const AlertLine> alerts) = 0;
};

// The engine's sender until the channels can deliver: with no channel on
// (the stored default) it succeeds without sending; with one on it answers
// "unsupported", so no delivery is ever reported as made. It reads the
// channels from `db`.
class UndeliverableAlerts final : public AlertSender {
 public:
  explicit UndeliverableAlerts(storage::SharedConnection db) : db_(std::move(db)) {}

  std::expected<void, ApiError> send_alert_summary(std::string_view title,
                                                   std::span<const AlertLine> alerts) override;

 private:
  storage::SharedConnection db_;
};

}  // namespace engine
