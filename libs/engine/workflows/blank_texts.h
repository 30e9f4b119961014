#pragma once

// The check every advertising source's credentials pass before a client is
// built: which required texts the user left blank.
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace engine::workflows {

using NamedText = std::pair<std::string_view, const std::string*>;

// The names of the texts holding nothing but white space, in the order
// given, joined by ", "; empty when every text holds something.
std::string blank_text_names(std::span<const NamedText> texts);

}  // namespace engine::workflows
