#pragma once

// A message for the user before the program has a window of its own (a
// launch that must end at once): a modal error box, waited for.
#include <chrono>
#include <string_view>

namespace webview {

// Shows `text` under `title` and returns once the user has closed it, or
// once it has been shown for `close_after`: the launch that says it goes on
// to end, whether or not anybody is there to click. Without a display the
// text goes to standard error instead.
void show_message_box(std::string_view title, std::string_view text,
                      std::chrono::milliseconds close_after);

}  // namespace webview
