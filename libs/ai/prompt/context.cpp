#include "ai/prompt/context.h"

#include "quor-core/text/utf8.h"
#include "storage/repos/projects.h"

namespace ai::prompt {

PromptContext PromptContext::for_project(const storage::repos::Project& project) {
  PromptContext context;
  // A brainstorm project has no store app, so its name is only a label.
  if (project.kind != storage::repos::ProjectKind::Brainstorm) context.app_name = project.name;
  context.brief = project.brief;
  context.store = project.store;
  return context;
}

PromptContext PromptContext::with_directions(const storage::repos::Project& project,
                                             const std::optional<std::string>& directions) {
  PromptContext context = for_project(project);
  if (!directions) return context;
  std::string_view trimmed = quor_core::utf8::trim_white_space(*directions);
  if (trimmed.empty()) return context;
  std::string brief = context.brief.value_or("");
  brief.append("\n\nDirections for this listing: ").append(trimmed);
  context.brief = std::move(brief);
  return context;
}

}  // namespace ai::prompt
