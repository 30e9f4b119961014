#pragma once

// The keyword actions whose work is storage alone. Each parses the keyword
// id (name "keyword") before touching the database, finds the keyword's
// project in one locked step and changes the keyword in another; it
// returns the project, which the action announces.
#include <cstdint>
#include <expected>
#include <string_view>

#include "engine/api_error.h"
#include "engine/engine.h"

namespace engine {

// The project that owns the keyword; not_found "keyword <id> not found".
std::expected<std::int64_t, ApiError> find_keyword_project(const Engine& engine,
                                                           std::int64_t keyword_id);

// "keyword.hide": a hidden keyword stays stored but takes no part in checks.
std::expected<std::int64_t, ApiError> set_keyword_hidden(const Engine& engine,
                                                         std::string_view keyword_id, bool hidden);

// "keyword.remove": its terms and alerts go with it.
std::expected<std::int64_t, ApiError> remove_keyword_locked(const Engine& engine,
                                                            std::string_view keyword_id);

}  // namespace engine
