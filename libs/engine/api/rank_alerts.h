#pragma once

// The rank alerts the page and the bridge receive: a stored alert of the
// list and a new alert as "alerts://rank" announces it, each written from
// its field table (records_assistant.cpp, records_actions_events.cpp) with
// keys by byte.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/record.h"

namespace storage::repos {
struct RankAlert;
}  // namespace storage::repos

namespace engine::api {

// Named by kRankAlertKindNames (record_enums.h).
enum class RankAlertKind : std::uint8_t {
  EnteredTop3,
  LeftTop3,
  EnteredTop10,
  LeftTop10,
  Up,
  Down
};

// A stored new alert as the page and the bridge receive it.
struct RankAlertEvent {
  std::string project_id;
  std::string keyword;  // the keyword's label; empty when it is gone
  std::string market;
  std::optional<std::uint32_t> from;  // absent: not among the results
  std::optional<std::uint32_t> to;
  std::string alert_id;
  std::string project_name;
  std::string phrase;
  RankAlertKind kind = RankAlertKind::Up;
  std::string title;
  std::string body;
  bool os_notification = false;  // the notification was shown
  std::string at;                // RFC 3339 UTC
};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<RankAlertKind>);

// Every member present, an absent rank as null.
nlohmann::json to_value(const storage::repos::RankAlert& alert);
// An absent rank leaves its key out.
nlohmann::json to_value(const RankAlertEvent& event);

}  // namespace engine::api
