#pragma once

// The 111 generated declarations of the API declaration text, as data.
#include <span>
#include <string_view>

#include "engine/api/declaration.h"

namespace engine::api {

// In the order in which the text writes them.
std::span<const Declaration> api_declarations();

// The declaration named `name`, or nullptr.
const Declaration* find_declaration(std::string_view name);

}  // namespace engine::api
