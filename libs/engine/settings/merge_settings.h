#pragma once

// How a partial settings object lands on the current record.
#include <nlohmann/json_fwd.hpp>

namespace engine::settings {

// Two objects merge member by member, recursively; "defaultMarkets" merges
// one level only (each store's list is replaced whole). Anything else -
// arrays included - replaces what was there.
nlohmann::json merge_settings_value(const nlohmann::json& base, const nlohmann::json& incoming);

}  // namespace engine::settings
