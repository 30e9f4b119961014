#pragma once

// The two texts and the answer schema one AI task sends, and its run.
#include <string>

#include <nlohmann/json.hpp>

#include "ai/tasks/run.h"

namespace ai::tasks {

struct TaskRequest {
  std::string system;
  std::string prompt;
  nlohmann::json schema;
};

template <typename Reader>
std::expected<ReaderRecord<Reader>, AiError> run_task(const AiRunner& runner,
                                                      const AiCallScope& scope, TaskRequest request,
                                                      Reader&& read) {
  return run_task_with_repair(runner, scope, std::move(request.system), std::move(request.prompt),
                              std::move(request.schema), std::forward<Reader>(read));
}

}  // namespace ai::tasks
