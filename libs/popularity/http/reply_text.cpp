#include "popularity/http/reply_text.h"

#include "quor-core/text/utf8.h"

namespace popularity::http {

std::string read_body_text(const netkit::HttpResponse& reply) {
  return quor_core::utf8::to_lossy(reply.body);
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
