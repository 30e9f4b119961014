#pragma once

// What the system prompt says about the project a task runs for.
#include <optional>
#include <string>
#include <string_view>

#include "quor-core/vocab.h"

namespace storage::repos {
struct Project;
}

namespace ai::prompt {

struct PromptContext {
  std::optional<std::string> app_name;  // absent for a brainstorm project
  std::optional<std::string> brief;
  quor_core::Store store = quor_core::Store::Apple;

  static PromptContext for_project(const storage::repos::Project& project);

  // As for_project, with the directions the user typed for one listing run
  // appended to the brief when there are any.
  static PromptContext with_directions(const storage::repos::Project& project,
                                       const std::optional<std::string>& directions);
};

}  // namespace ai::prompt
