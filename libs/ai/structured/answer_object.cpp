#include "ai/structured/answer_object.h"

#include <fmt/format.h>

#include <optional>

#include <nlohmann/json.hpp>

#include "ai/agent_json.h"
#include "ai/structured/brace_spans.h"
#include "quor-core/text/utf8.h"

namespace ai::structured {
namespace {

constexpr std::string_view kFence = "```";

std::string too_deep_problem() {
  return fmt::format("the reply nests deeper than {} levels", kMaxAnswerNesting);
}

// Reads the candidates of one answer text, noting whether any nested too
// deep.
class CandidateReader {
 public:
  std::optional<nlohmann::json> object_in(std::string_view candidate) {
    auto parsed = read_agent_json(candidate);
    if (!parsed) {
      too_deep_ = too_deep_ || nests_too_deep(parsed.error());
      return std::nullopt;
    }
    if (!parsed->is_object()) return std::nullopt;
    return std::move(*parsed);
  }

  bool saw_too_deep() const { return too_deep_; }

 private:
  bool too_deep_ = false;
};

// The inside of a fenced block without its language tag: the first line is
// a tag unless it is blank or already starts the object.
std::string_view fence_body(std::string_view piece) {
  const std::size_t line_end = piece.find('\n');
  if (line_end == std::string_view::npos) return piece;
  const std::string_view first_line = quor_core::utf8::trim_white_space(piece.substr(0, line_end));
  if (first_line.starts_with('{')) return piece;
  return piece.substr(line_end + 1);
}

std::optional<nlohmann::json> from_fences(std::string_view text, CandidateReader& reader) {
  std::size_t index = 0;
  for (std::size_t start = 0;; ++index) {
    const std::size_t end = text.find(kFence, start);
    if (index % 2 == 1) {
      std::string_view piece =
          text.substr(start, end == std::string_view::npos ? end : end - start);
      if (auto object = reader.object_in(quor_core::utf8::trim_white_space(fence_body(piece)))) {
        return object;
      }
    }
    if (end == std::string_view::npos) return std::nullopt;
    start = end + kFence.size();
  }
}

std::optional<nlohmann::json> from_brace_spans(std::string_view text, CandidateReader& reader) {
  for (const BraceSpan& span : find_brace_spans(text, kMaxAnswerNesting)) {
    if (auto object = reader.object_in(text.substr(span.open, span.close - span.open + 1))) {
      return object;
    }
  }
  return std::nullopt;
}

}  // namespace

std::expected<nlohmann::json, std::string> find_answer_object(std::string_view text) {
  CandidateReader reader;
  if (auto whole = reader.object_in(text)) return std::move(*whole);
  // The whole text is one value too deep: whatever lies inside it is a piece
  // of that value, not an answer.
  if (reader.saw_too_deep()) return std::unexpected(too_deep_problem());
  if (auto fenced = from_fences(text, reader)) return std::move(*fenced);
  if (auto spanned = from_brace_spans(text, reader)) return std::move(*spanned);
  if (reader.saw_too_deep()) return std::unexpected(too_deep_problem());
  return std::unexpected("the reply did not contain a JSON object");
}

}  // namespace ai::structured
