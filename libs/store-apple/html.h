#pragma once

// Substring readers of store web pages. They never build a document tree:
// each scans forward once, so a truncated or hostile page costs time in
// proportion to its length and never more.
#include <optional>
#include <string>
#include <string_view>

namespace store_apple {

// The raw text of the first complete script element whose opening tag
// contains `marker`.
std::optional<std::string_view> find_script_body(std::string_view html, std::string_view marker);

// The text of the first element introduced by `start_marker` and closed by
// `end_marker`: tags become spaces, character references are decoded and
// white space is collapsed to single spaces and trimmed. Nothing when the
// element is missing or its text is blank.
std::optional<std::string> extract_element_text(std::string_view html,
                                                std::string_view start_marker,
                                                std::string_view end_marker);

}  // namespace store_apple
