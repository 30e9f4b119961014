/*
 * Builds the AI prompt context from a stored project: its brief and store always, and its name as
 * the app name unless it is a brainstorm.
 */
#include "engine/ai/prompt_context.h"

namespace engine {

ai::prompt::PromptContext prompt_context_for_project(const storage::repos::Project& project) {
  ai::prompt::PromptContext context{
      .app_name = std::nullopt, .brief = project.brief, .store = project.store};
  if (project.kind != storage::repos::ProjectKind::Brainstorm) context.app_name = project.name;
  return context;
}

}  // namespace engine
