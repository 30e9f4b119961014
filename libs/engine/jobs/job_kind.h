#pragma once

// What kind of work a job row is, as its kind column stores it and the page
// and the bridge show it. A stored kind never changes its text.
#include <array>
#include <cstdint>
#include <string_view>

namespace engine::jobs {

enum class JobKind : std::uint8_t {
  Check,
  Popularity,
  Brainstorm,
  Suggest,
  Localize,
  Optimizer,
  Publish,
  Import,
  Resync,
  Assistant,
};

inline constexpr std::array<std::string_view, 10> kJobKindTexts = {
    "check",     "popularity", "brainstorm", "suggest", "localize",
    "optimizer", "publish",    "import",     "resync",  "assistant"};

std::string_view to_text(JobKind kind);
// Exact comparison; any other text (an old or misspelt kind) is Check.
JobKind job_kind_from_text(std::string_view text);

}  // namespace engine::jobs
