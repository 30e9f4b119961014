#pragma once

// The page's window capture: this build takes no picture of the window, so
// the feedback dialog asks the user for a picture file instead.
#include "engine/base/api_error.h"

namespace vantorium_desktop_lib::screenshot {

inline constexpr std::string_view kCaptureUnavailable =
    "Window capture is not available on this platform; attach a screenshot file instead.";

engine::ApiError capture_unavailable();

}  // namespace vantorium_desktop_lib::screenshot
