#pragma once

// The two texts and the answer schema one AI task sends.
#include <string>

#include <nlohmann/json.hpp>

namespace ai::tasks {

struct TaskRequest {
  std::string system;
  std::string prompt;
  nlohmann::json schema;
};

}  // namespace ai::tasks
