/*
 * Validates a user's feedback message, optional reply address and optional screenshot, then sends
 * them as one multipart/form-data POST to the service's endpoint. upload_feedback trims and checks
 * each input and collects FormPart entries. decode_screenshot turns a data URL or bare base64 into
 * image bytes whose format is recognised from their leading bytes. form_boundary and
 * multipart_body then write the body, and vendor_reply turns the reply into success or an ApiError
 * worded by kFeedbackTexts. Any failed check returns an invalid-input error before anything is
 * sent.
 */
#include "shell/host/feedback.h"

#include <array>
#include <cstdint>

#include <fmt/format.h>

#include "platform/random.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"
#include "shell/commands/app_info.h"
#include "shell/host/base64.h"
#include "shell/host/vendor_reply.h"
#include "shell/manifest.h"

namespace vantorium_desktop_lib {
namespace {

using engine::ApiError;

// Wording handed to vendor_reply at the end of upload_feedback; status_template takes the HTTP
// status in its {} slot.
constexpr VendorCallTexts kFeedbackTexts{
    .log_target = "vantorium_desktop_lib::host::feedback",
    .transport_failed = "feedback upload failed",
    .rejected = "feedback rejected",
    .log_body = true,
    .network_error = "Could not reach the Vantorium server. Check your connection and try again.",
    .rate_limited = "Too much feedback at once. Try again later.",
    .status_template = "feedback failed (HTTP {})",
};

// One form field. name, file_name and content_type are views, so what they point at must outlive
// multipart_body. The names are literals, and for this reason the screenshot's file_name is a
// local of upload_feedback.
struct FormPart {
  std::string_view name;
  std::string value;
  std::string_view file_name{};     // a file part when not empty
  std::string_view content_type{};  // of a file part
};

// Four random 64-bit numbers in hex, joined by "-".
std::string form_boundary() {
  // 32 bytes give 64 hex digits. A dash before bytes 8, 16 and 24 makes a 67-character boundary,
  // random enough to be unlikely inside the message or screenshot bytes.
  std::array<std::uint8_t, 32> bytes{};
  (void)platform::fill_random(bytes);
  std::string boundary;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 8 == 0) boundary += '-';
    boundary += fmt::format("{:02x}", bytes[i]);
  }
  return boundary;
}

std::string multipart_body(const std::vector<FormPart>& parts, std::string_view boundary) {
  std::string body;
  for (const FormPart& part : parts) {
    // Each part opens with "--" and the boundary, then its field name; the multipart format
    // requires CRLF line ends.
    body += fmt::format("--{}\r\nContent-Disposition: form-data; name=\"{}\"", boundary, part.name);
    // Only a part with a file name gets filename and Content-Type headers; plain text fields have
    // neither.
    if (!part.file_name.empty()) {
      body +=
          fmt::format("; filename=\"{}\"\r\nContent-Type: {}", part.file_name, part.content_type);
    }
    body += "\r\n\r\n";
    body += part.value;
    body += "\r\n";
  }
  // The closing delimiter carries a trailing "--" after the boundary, which ends the form.
  body += fmt::format("--{}--\r\n", boundary);
  return body;
}

ApiError invalid(std::string message) {
  return ApiError::invalid_input(std::move(message));
}

}  // namespace

std::expected<ScreenshotImage, ApiError> decode_screenshot(std::string_view text) {
  std::string_view payload = text;
  // For "data:image/png;base64,AAAA" the marker is found at 14 and the payload starts at 22. The
  // media type the URL declares is ignored, because the bytes decide the format. Text without the
  // "data:" prefix is taken as bare base64.
  if (text.size() >= 5 && text.starts_with("data:")) {
    const std::size_t marker = text.find(";base64,", 5);
    if (marker == std::string_view::npos) {
      return std::unexpected(invalid("screenshot must be a base64 data URL"));
    }
    payload = text.substr(marker + 8);
  }
  // Before decoding, so an oversized picture is never held.
  if (payload.size() > kMaxScreenshotBase64Bytes) {
    return std::unexpected(invalid("screenshot is too large"));
  }
  // Decoding uses the trimmed text, and any decoding failure is reported as invalid base64.
  auto bytes = decode_base64_strict(quor_core::utf8::trim_white_space(payload));
  if (!bytes) return std::unexpected(invalid("screenshot is not valid base64"));
  const std::string_view b = *bytes;
  // Each format is recognised by its file signature: the 8-byte PNG header, the JPEG
  // start-of-image marker, or a RIFF container whose form type at offset 8 is "WEBP". Each size
  // check keeps starts_with and substr within the bytes.
  if (b.size() >= 8 && b.starts_with("\x89PNG\r\n\x1a\n")) {
    return ScreenshotImage{*std::move(bytes), "png", "image/png"};
  }
  if (b.size() >= 3 && b.starts_with("\xff\xd8\xff")) {
    return ScreenshotImage{*std::move(bytes), "jpg", "image/jpeg"};
  }
  if (b.size() >= 12 && b.starts_with("RIFF") && b.substr(8, 4) == "WEBP") {
    return ScreenshotImage{*std::move(bytes), "webp", "image/webp"};
  }
  return std::unexpected(invalid("screenshot must be PNG, JPEG or WebP"));
}

std::expected<void, ApiError> upload_feedback(const ServiceClient& service,
                                              engine::Feedback feedback, std::stop_token stop) {
  // Trimming comes before both checks, so a message of only spaces counts as empty. The limit
  // counts UTF-8 characters, not bytes: 10,000 four-byte characters pass although they take 40,000
  // bytes.
  const std::string_view message = quor_core::utf8::trim_white_space(feedback.message);
  if (message.empty()) return std::unexpected(invalid("write a message first"));
  if (quor_core::utf8::count_chars(message) > kMaxFeedbackChars) {
    return std::unexpected(
        invalid(fmt::format("message is longer than {} characters", kMaxFeedbackChars)));
  }
  // Every FeedbackKind other than Idea is sent as "bug". Version and platform come from the build,
  // not the user.
  std::vector<FormPart> parts{
      {"kind", feedback.kind == engine::api::FeedbackKind::Idea ? "feature" : "bug"},
      {"message", std::string(message)},
      {"app_version", std::string(manifest::kVersion)},
      {"platform", std::string(commands::build_platform())},
  };
  // An address of only white space is dropped as if none were given. A non-empty one must fit in
  // 254 bytes and contain an '@'; nothing more is checked.
  if (feedback.email) {
    const std::string_view email = quor_core::utf8::trim_white_space(*feedback.email);
    if (!email.empty()) {
      if (email.size() > kMaxFeedbackEmailBytes || email.find('@') == std::string_view::npos) {
        return std::unexpected(invalid("email address looks wrong"));
      }
      parts.push_back({"email", std::string(email)});
    }
  }
  std::string file_name;  // the screenshot part's, alive until the form is written
  if (feedback.screenshot && !feedback.screenshot->empty()) {
    ScreenshotImage image = TRY(decode_screenshot(*feedback.screenshot));
    // The extension follows the detected format, e.g. screenshot.webp, whatever the data URL
    // declared.
    file_name = fmt::format("screenshot.{}", image.extension);
    parts.push_back({"screenshot", std::move(image.bytes), file_name, image.content_type});
  }
  // A fresh boundary is made for each upload; the same value must go in both the header and the
  // body.
  const std::string boundary = form_boundary();

  netkit::HttpRequest request(service.endpoint);
  request.method = netkit::HttpMethod::Post;
  request.headers.emplace_back("Content-Type",
                               fmt::format("multipart/form-data; boundary={}", boundary));
  request.body = multipart_body(parts, boundary);
  return vendor_reply(service.client.send(request, std::move(stop)), kFeedbackTexts);
}

}  // namespace vantorium_desktop_lib
