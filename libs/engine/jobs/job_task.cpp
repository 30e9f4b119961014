/*
 * Reads a task's kind from its static kKind, and its project from a project_id member when the
 * type has one. AddAll has none, so it gives nullopt.
 */
#include "engine/jobs/job_task.h"

namespace engine::jobs {

JobKind job_kind(const JobTask& task) {
  return std::visit([](const auto& t) { return t.kKind; }, task);
}

std::optional<std::int64_t> job_project_id(const JobTask& task) {
  return std::visit(
      [](const auto& t) -> std::optional<std::int64_t> {
        if constexpr (requires { t.project_id; }) {
          return t.project_id;
        } else {
          return std::nullopt;
        }
      },
      task);
}

}  // namespace engine::jobs
