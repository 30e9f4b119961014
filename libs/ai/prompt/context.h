#pragma once

// What the system prompt says about the project a task runs for. The
// engine fills it from the stored project.
#include <optional>
#include <string>

#include "quor-core/vocab.h"

namespace ai::prompt {

struct PromptContext {
  std::optional<std::string> app_name;  // absent for a brainstorm project
  std::optional<std::string> brief;
  quor_core::Store store = quor_core::Store::Apple;

  // This context with the directions the user typed for one listing run
  // appended to the brief when there are any.
  PromptContext with_directions(const std::optional<std::string>& directions) const;
};

}  // namespace ai::prompt
