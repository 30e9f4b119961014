#pragma once

// What the engine asks the host to mail: a batch of rank alerts, or a test.
#include <string>
#include <vector>

#include "engine/core/alert_sender.h"

namespace engine {

inline constexpr std::string_view kAlertEmailKind = "alerts";
inline constexpr std::string_view kTestEmailKind = "test";

struct AlertEmailRequest {
  std::string kind;               // kAlertEmailKind or kTestEmailKind
  std::vector<AlertLine> alerts;  // at most kMaxDeliveredAlerts, in order
};

}  // namespace engine
