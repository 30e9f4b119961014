#pragma once

// Store as a JSON enumeration: "apple" or "google".
#include <span>
#include <string_view>

#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace quor_core {

std::span<const std::string_view> json_enum_names(json::Tag<Store>);

}  // namespace quor_core
