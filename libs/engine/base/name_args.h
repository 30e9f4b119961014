#pragma once

// The names and labels the user types (a folder's or project's name, a
// keyword, a search phrase), checked before they are stored so that a
// refusal says what to change instead of quoting the database. Their
// blank forms keep each action's own message.
#include <cstdint>
#include <expected>

#include "engine/base/api_error.h"
#include "quor-core/text/name_text.h"

namespace engine {

enum class TypedName : std::uint8_t { Folder, Project, Keyword, SearchPhrase };

// invalid_input "A folder name can't contain control characters." or
// "A folder name can be at most 200 characters." (with the words of `name`)
// for a fault; nothing for NameFault::None.
std::expected<void, ApiError> refuse_name_fault(TypedName name, quor_core::NameFault fault);

}  // namespace engine
