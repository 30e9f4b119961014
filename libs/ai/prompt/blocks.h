#pragma once

// The two shapes tasks put data into a prompt with, so the model sees
// where each piece starts and ends.
#include <span>
#include <string>
#include <string_view>

namespace ai::prompt {

// `value`, trimmed of white space, inside <data name="..."> ... </data>.
std::string data_block(std::string_view name, std::string_view value);

// One "- text" line per text, no line break at the end; "(none)" when empty.
std::string bullet_list(std::span<const std::string> texts);

}  // namespace ai::prompt
