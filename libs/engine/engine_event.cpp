/*
 * Gives each kind of engine event its channel name and its JSON payload, and compares the events
 * whose payload is shared JSON. StateChanged carries project ids as decimal strings; JobProgress
 * and RankAlert hold their payload behind a shared pointer, which compares by content and becomes
 * JSON null when absent.
 */
#include "engine/engine_event.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Merges the lambdas into one visitor, so std::visit picks the arm that matches the event's held
// type.
template <typename... F>
struct Overloaded : F... {
  using F::operator()...;
};

bool same_payload(const std::shared_ptr<const nlohmann::json>& a,
                  const std::shared_ptr<const nlohmann::json>& b) {
  // Two present payloads compare by JSON value; if either is missing, they are equal only when
  // both are missing.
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
  // An empty span gives a default-constructed StateChanged instead of an empty id list.
  if (project_ids.empty()) return {};
  std::vector<std::string> texts;
  texts.reserve(project_ids.size());
  // Ids become decimal text, for example 42 becomes "42".
  for (std::int64_t id : project_ids) texts.push_back(std::to_string(id));
  return {std::move(texts)};
}

std::string_view channel(const EngineEvent& event) {
  return std::visit(Overloaded{
                        [](const StateChanged&) { return "state://changed"; },
                        [](const JobProgress&) { return "jobs://progress"; },
                        [](const UpdateStatus&) { return "updates://changed"; },
                        [](const RankAlert&) { return "alerts://rank"; },
                    },
                    event);
}

nlohmann::json payload_to_json(const EngineEvent& event) {
  return std::visit(
      Overloaded{
          [](const StateChanged& e) {
            // A StateChanged without ids sends "projectIds" as null rather than omitting the key.
            return nlohmann::json{
                {"projectIds", e.project_ids ? nlohmann::json(*e.project_ids) : nullptr}};
          },
          [](const JobProgress& e) { return e.job ? *e.job : nlohmann::json(nullptr); },
          [](const UpdateStatus& e) { return to_json(e); },
          [](const RankAlert& e) { return e.alert ? *e.alert : nlohmann::json(nullptr); },
      },
      event);
}

}  // namespace engine
