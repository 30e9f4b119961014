#include "shell/screenshot/capture_window.h"

namespace vantorium_desktop_lib::screenshot {

// Builds an Unsupported ApiError whose message is the kCaptureUnavailable text.
engine::ApiError capture_unavailable() {
  return engine::ApiError(engine::ErrorCode::Unsupported, std::string(kCaptureUnavailable));
}

}  // namespace vantorium_desktop_lib::screenshot
