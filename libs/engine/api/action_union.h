#pragma once

// The `Action` union of the API declaration text, and the reading of its tags
// back out of a declaration text (the bridge lists them as its actions).
#include <string>
#include <string_view>
#include <vector>

namespace engine::api {

// The body of the `Action` declaration: one variant per action, in the order
// of the action vocabulary, joined by " | ".
std::string action_union_text();

// The action tags of the `Action` declaration in `declaration_text`, in text
// order; empty when the text declares no `Action`.
std::vector<std::string> action_tags(std::string_view declaration_text);

}  // namespace engine::api
