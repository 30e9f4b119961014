#include "ai/structured/answer_object.h"

#include <nlohmann/json.hpp>

#include "quor-core/json/record.h"
#include "quor-core/text/utf8.h"

namespace ai::structured {
namespace {

constexpr std::string_view kFence = "```";

std::optional<nlohmann::json> parse_object(std::string_view text) {
  auto parsed = quor_core::json::read_text<nlohmann::json>(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  return std::move(*parsed);
}

// The inside of a fenced block without its language tag: the first line is
// a tag unless it is blank or already starts the object.
std::string_view fence_body(std::string_view piece) {
  const std::size_t line_end = piece.find('\n');
  if (line_end == std::string_view::npos) return piece;
  const std::string_view first_line = quor_core::utf8::trim_white_space(piece.substr(0, line_end));
  if (first_line.starts_with('{')) return piece;
  return piece.substr(line_end + 1);
}

std::optional<nlohmann::json> from_fences(std::string_view text) {
  std::size_t index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t end = text.find(kFence, start);
    if (index % 2 == 1) {
      std::string_view piece =
          text.substr(start, end == std::string_view::npos ? end : end - start);
      if (auto object = parse_object(quor_core::utf8::trim_white_space(fence_body(piece)))) {
        return object;
      }
    }
    if (end == std::string_view::npos) return std::nullopt;
    start = end + kFence.size();
  }
}

// The position of the "}" that closes the "{" at `open`, or npos.
std::size_t matching_brace(std::string_view text, std::size_t open) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth == 1) return i;
      --depth;
    }
  }
  return std::string_view::npos;
}

std::optional<nlohmann::json> from_brace_spans(std::string_view text) {
  for (std::size_t open = text.find('{'); open != std::string_view::npos;
       open = text.find('{', open + 1)) {
    const std::size_t close = matching_brace(text, open);
    if (close == std::string_view::npos) continue;
    if (auto object = parse_object(text.substr(open, close - open + 1))) return object;
  }
  return std::nullopt;
}

}  // namespace

std::optional<nlohmann::json> find_answer_object(std::string_view text) {
  if (auto whole = parse_object(text)) return whole;
  if (auto fenced = from_fences(text)) return fenced;
  return from_brace_spans(text);
}

}  // namespace ai::structured
