#include "engine/ai/prompt_context.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using storage::repos::ProjectKind;

TEST(PromptContextForProject, OnlyABrainstormProjectHasNoAppName) {
  storage::repos::Project project;
  project.name = "";
  project.brief = "For students.";
  project.store = quor_core::Store::Google;

  for (ProjectKind kind : {ProjectKind::Mine, ProjectKind::Competitor}) {
    project.kind = kind;
    const ai::prompt::PromptContext context = prompt_context_for_project(project);
    EXPECT_EQ(context.app_name, "");
    EXPECT_EQ(context.brief, "For students.");
    EXPECT_EQ(context.store, quor_core::Store::Google);
  }
  project.kind = ProjectKind::Brainstorm;
  EXPECT_EQ(prompt_context_for_project(project).app_name, std::nullopt);
}

}  // namespace
}  // namespace engine
