#include "popularity/http/reply_text.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "auth/base64url.h"
#include "netkit/url.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"

namespace popularity::http {

std::string read_body_text(const netkit::HttpResponse& reply) {
  return quor_core::utf8::to_lossy(reply.body);
}

namespace {

// `text` with the hex digits of each "%XX" in lower case.
std::string lower_hex_escapes(std::string text) {
  for (std::size_t at = text.find('%'); at != std::string::npos && at + 2 < text.size();
       at = text.find('%', at + 1)) {
    text[at + 1] = quor_core::to_ascii_lower(text[at + 1]);
    text[at + 2] = quor_core::to_ascii_lower(text[at + 2]);
  }
  return text;
}

// The forms a secret takes when a server quotes a request back: as sent,
// as a form field (either case of hex, a blank as "+" or "%20"), inside a
// JSON string (with "/" escaped or not) and in base64 (standard or
// URL-safe, with or without padding). Longest first, so that no shorter
// form breaks a longer one before it is found.
std::vector<std::string> secret_forms(std::string_view secret) {
  const std::string form = netkit::form_urlencode(secret);
  std::string blank_escaped;
  for (const char c : form) blank_escaped += c == '+' ? std::string("%20") : std::string(1, c);
  const std::string json_text = nlohmann::json(std::string(secret))
                                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string json_inner = json_text.substr(1, json_text.size() - 2);
  std::string json_slashes;
  for (const char c : json_inner) json_slashes += c == '/' ? std::string("\\/") : std::string(1, c);
  const std::string url_safe = auth::encode_base64url(secret);
  std::string standard = url_safe;
  std::ranges::replace(standard, '-', '+');
  std::ranges::replace(standard, '_', '/');
  std::string padded = standard;
  while (padded.size() % 4 != 0) padded += '=';

  std::vector<std::string> forms = {std::string(secret),
                                    form,
                                    lower_hex_escapes(form),
                                    blank_escaped,
                                    lower_hex_escapes(blank_escaped),
                                    json_inner,
                                    json_slashes,
                                    url_safe,
                                    standard,
                                    padded};
  std::ranges::sort(forms, [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  const auto [first, last] = std::ranges::unique(forms);
  forms.erase(first, last);
  return forms;
}

}  // namespace

std::string redact_secret_values(std::string text, const std::vector<std::string_view>& secrets) {
  constexpr std::string_view kMask = "***";
  for (const std::string_view secret : secrets) {
    if (secret.size() < 4) continue;
    for (const std::string& form : secret_forms(secret)) {
      for (auto at = text.find(form); at != std::string::npos;
           at = text.find(form, at + kMask.size())) {
        text.replace(at, form.size(), kMask);
      }
    }
  }
  return text;
}

std::string body_excerpt(std::string_view text) {
  constexpr std::size_t kExcerptChars = 300;
  const std::string_view trimmed = quor_core::utf8::trim_white_space(text);
  std::size_t end = 0;
  for (std::size_t count = 0; count < kExcerptChars && end < trimmed.size(); ++count) {
    quor_core::utf8::next_char(trimmed, end);
  }
  if (end >= trimmed.size()) return std::string(trimmed);
  return std::string(trimmed.substr(0, end)) + "\u2026";
}

}  // namespace popularity::http
