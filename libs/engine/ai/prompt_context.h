#pragma once

// The project as the AI tasks' system prompt describes it.
#include "ai/prompt/context.h"
#include "storage/repos/projects.h"

namespace engine {

// The project's name as the app name (none for a brainstorm project, which
// has no store app yet), its brief and its store.
ai::prompt::PromptContext prompt_context_for_project(const storage::repos::Project& project);

}  // namespace engine
