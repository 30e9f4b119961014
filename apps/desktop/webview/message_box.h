#pragma once

// A message for the user before the program has a window of its own (a
// launch that must end at once): a modal error box, waited for.
#include <string_view>

namespace webview {

// Shows `text` under `title` and returns once the user has closed it.
// Without a display the text goes to standard error instead.
void show_message_box(std::string_view title, std::string_view text);

}  // namespace webview
