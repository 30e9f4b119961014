#pragma once

// The bridge between our trees and nlohmann::json, the system's value type
// for JSON that has already been parsed (bridge parameters, page commands,
// values kept for later). A parsed value holds each key once, in byte order.
#include <nlohmann/json_fwd.hpp>

#include "quor-core/json/document.h"

namespace quor_core::json {

// The parsed value as a tree, so records can be read from it. Numbers keep
// their kinds (a non-negative integer is kU64 however it was stored).
Document from_parsed(const nlohmann::json& value);

// The tree as a parsed value: of a repeated key the last value is kept.
nlohmann::json to_parsed(ValueRef value);

}  // namespace quor_core::json
