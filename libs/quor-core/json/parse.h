#pragma once

// Parses JSON text into a tree, checking it fully, with serde_json's error
// texts and positions ("EOF while parsing a value at line 1 column 0").
#include <expected>
#include <string_view>

#include "quor-core/json/document.h"
#include "quor-core/json/error.h"

namespace quor_core::json {

// One value, white space around it allowed. Containers nest at most 127
// deep. Repeated keys are kept, in order.
std::expected<Document, JsonError> parse(std::string_view text);

}  // namespace quor_core::json
