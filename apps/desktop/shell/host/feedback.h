#pragma once

// The feedback upload: the user's message (and an optional reply address
// and screenshot) checked and sent as one multipart form to the vendor's
// feedback endpoint.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/feedback.h"
#include "shell/host/service_clients.h"

namespace vantorium_desktop_lib {

inline constexpr std::size_t kMaxFeedbackChars = 10'000;
inline constexpr std::size_t kMaxFeedbackEmailBytes = 254;
// The base64 of an 8 MiB image.
inline constexpr std::size_t kMaxScreenshotBase64Bytes = 11'184'812;

struct ScreenshotImage {
  std::string bytes;
  std::string_view extension;     // "png", "jpg" or "webp"
  std::string_view content_type;  // "image/png", ...
};

// The picture of a data URL or bare base64 text, recognised by its bytes.
std::expected<ScreenshotImage, engine::ApiError> decode_screenshot(std::string_view text);

std::expected<void, engine::ApiError> upload_feedback(const ServiceClient& service,
                                                      engine::Feedback feedback,
                                                      std::stop_token stop);

}  // namespace vantorium_desktop_lib
