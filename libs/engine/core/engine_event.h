#pragma once

// What the engine tells its listeners (the shell's event forwarder, each
// subscribed bridge connection), one kind per page event channel.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/update_status.h"

namespace engine {

// "state://changed": the projects whose board changed, as decimal ids;
// absent means anything may have changed.
struct StateChanged {
  static StateChanged of_projects(std::span<const std::int64_t> project_ids);

  friend bool operator==(const StateChanged&, const StateChanged&) = default;

  std::optional<std::vector<std::string>> project_ids;
};

// "jobs://progress" and "alerts://rank" carry records that the jobs and the
// alert subsystems write; the event keeps their JSON form, shared by every
// receiver.
// Two such events are equal when their payloads are.
struct JobProgress {
  friend bool operator==(const JobProgress& a, const JobProgress& b);

  std::shared_ptr<const nlohmann::json> job;
};
struct RankAlert {
  friend bool operator==(const RankAlert& a, const RankAlert& b);

  std::shared_ptr<const nlohmann::json> alert;
};

// "updates://changed" carries the UpdateStatus itself.
using EngineEvent = std::variant<StateChanged, JobProgress, UpdateStatus, RankAlert>;

// "state://changed", "jobs://progress", "updates://changed", "alerts://rank".
std::string_view channel(const EngineEvent& event);

// The event's payload as the page and the bridge receive it.
nlohmann::json payload_to_json(const EngineEvent& event);

}  // namespace engine
