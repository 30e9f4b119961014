/*
 * Gives each EngineEvent its channel name and JSON payload, and defines equality for events whose
 * payload is a shared JSON pointer. The channel is looked up by the variant's index in kChannels,
 * so the two orders must agree. The static_assert checks only that the counts match.
 */
#include "engine/core/engine_event.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// In the order of the EngineEvent alternatives.
constexpr std::string_view kChannels[] = {"state://changed", "jobs://progress", "updates://changed",
                                          "alerts://rank"};
static_assert(std::size(kChannels) == std::variant_size_v<EngineEvent>);

nlohmann::json shared_payload(const std::shared_ptr<const nlohmann::json>& payload) {
  // A null pointer becomes JSON null rather than a dereference.
  return payload ? *payload : nlohmann::json(nullptr);
}

bool same_payload(const std::shared_ptr<const nlohmann::json>& a,
                  const std::shared_ptr<const nlohmann::json>& b) {
  // Two present payloads compare by content; otherwise they are equal only when both pointers are
  // null.
  return a && b ? *a == *b : a == b;
}

}  // namespace

bool operator==(const JobProgress& a, const JobProgress& b) {
  return same_payload(a.job, b.job);
}

bool operator==(const RankAlert& a, const RankAlert& b) {
  return same_payload(a.alert, b.alert);
}

StateChanged StateChanged::of_projects(std::span<const std::int64_t> project_ids) {
  // An empty list returns the default event. Otherwise, for example, ids {7, 12} become the texts
  // {"7", "12"}.
  if (project_ids.empty()) return {};
  std::vector<std::string> texts;
  texts.reserve(project_ids.size());
  for (std::int64_t id : project_ids) texts.push_back(std::to_string(id));
  return {std::move(texts)};
}

std::string_view channel(const EngineEvent& event) {
  return kChannels[event.index()];
}

nlohmann::json payload_to_json(const EngineEvent& event) {
  if (const auto* changed = std::get_if<StateChanged>(&event)) {
    return {{"projectIds", changed->project_ids ? nlohmann::json(*changed->project_ids)
                                                : nlohmann::json(nullptr)}};
  }
  if (const auto* job = std::get_if<JobProgress>(&event)) return shared_payload(job->job);
  if (const auto* status = std::get_if<UpdateStatus>(&event)) return to_json(*status);
  // Anything not matched above is taken to be a RankAlert; std::get throws bad_variant_access if
  // another alternative reaches this line.
  return shared_payload(std::get<RankAlert>(event).alert);
}

}  // namespace engine
