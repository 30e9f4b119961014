#pragma once

// The Job record as the page and the bridge receive it, with its two
// enumerations; written from its field table (records_projects.cpp).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace quor_core::json {
template <typename T>
struct Tag;
}  // namespace quor_core::json

namespace engine::api {

// What kind of work a job row is, as its kind column stores it and the page
// and the bridge show it. A stored kind never changes its text.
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

inline constexpr std::array<std::string_view, 10> kJobKindNames = {
    "check",     "popularity", "brainstorm", "suggest", "localize",
    "optimizer", "publish",    "import",     "resync",  "assistant"};

// A cancelled job is shown as stopped.
enum class JobStatus : std::uint8_t { Queued, Running, Done, Failed, Stopped };

inline constexpr std::array<std::string_view, 5> kJobStatusNames = {"queued", "running", "done",
                                                                    "failed", "stopped"};

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<JobKind>);
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<JobStatus>);

struct Job {
  std::string id;  // decimal
  JobKind kind = JobKind::Check;
  std::optional<std::string> project_id;  // decimal
  std::string label;  // the title, then " · " and the project's name when it has one
  JobStatus status = JobStatus::Queued;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  std::optional<std::uint32_t> eta_seconds;  // for queued and running jobs only
  // RFC 3339 UTC with whole seconds: "2025-03-01T08:15:00Z".
  std::optional<std::string> started_at;
  std::optional<std::string> finished_at;
  std::optional<std::string> error;
  bool manual = false;
  std::optional<std::string> message;       // the latest progress note
  std::optional<std::string> paused_until;  // while the store throttles the job
};

// camelCase members, every one present, an absent value as null.
nlohmann::json to_value(const Job& job);

}  // namespace engine::api
