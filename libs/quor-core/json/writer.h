#pragma once

// Pieces for writing JSON text by hand where the exact bytes matter (stored
// documents): strings escaped as serde_json escapes them. Numbers: see
// number_text.h.
#include <string>
#include <string_view>

namespace quor_core::json {

// Appends `text` as a JSON string: quotes, \" \\ \b \f \n \r \t, other
// control characters as \u00xx, everything else as is. Bytes that are not
// UTF-8 become U+FFFD so the result always reads back.
void append_string(std::string& out, std::string_view text);

}  // namespace quor_core::json
