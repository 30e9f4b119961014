/*
 * Runs a brainstorm job. It builds an AI runner and asks it for a title, a tagline and phrase
 * ideas from the project's brief and main market. It then writes these to the project, localises
 * phrases through add_phrases and queues a follow-up check. Progress is reported at steps 0, 1 and
 * 2 of two.
 */
#include "engine/workflows/brainstorm_job.h"

#include <optional>
#include <string>
#include <vector>

#include "ai/call_scope.h"
#include "ai/tasks/niche_brainstorm.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/args.h"
#include "engine/base/db_call.h"
#include "engine/core/db_reads.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/add_phrases.h"
#include "engine/workflows/keywords.h"
#include "quor-core/text/utf8.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

constexpr std::uint32_t kBrainstormSteps = 2;

// The answer's title names the project unless it is blank; a blank tagline
// clears the project's.
repos::ProjectPatch brainstorm_patch(const ai::tasks::NicheBrainstorm& answer) {
  repos::ProjectPatch patch;
  const std::string_view title = quor_core::utf8::trim_white_space(answer.title);
  // A blank title leaves patch.name unset, so the project keeps its name.
  if (!title.empty()) patch.name = std::string(title);
  const std::string_view tagline = quor_core::utf8::trim_white_space(answer.tagline);
  // The tagline edit is always present: a trimmed tagline sets it, and a blank one sets null,
  // clearing the old tagline.
  patch.tagline = repos::NullableEdit<std::string>(
      std::in_place, tagline.empty() ? std::nullopt : std::optional<std::string>(tagline));
  return patch;
}

std::vector<NewKeyword> idea_keywords(const std::vector<ai::tasks::PhraseIdea>& phrases) {
  std::vector<NewKeyword> keywords;
  keywords.reserve(phrases.size());
  for (const ai::tasks::PhraseIdea& idea : phrases) {
    // Each idea becomes an Idea-section keyword whose source is the AI.
    keywords.push_back({idea.phrase, quor_core::KeywordSection::Idea, repos::KeywordSource::Ai});
  }
  return keywords;
}

}  // namespace

std::expected<void, ApiError> brainstorm_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const repos::Project& project) {
  const Engine& engine = ctx.engine();
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, std::nullopt));
  TRY(ctx.report_progress(0, kBrainstormSteps, "Brainstorming"));
  // The market is resolved before the AI call, so an unknown main country fails without spending
  // an AI request.
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, project.main_country));

  const ai::tasks::NicheBrainstormInput input{project.brief.value_or(""),
                                              ai::prompt::MarketContext::from_market(*market)};
  auto answer = ai::tasks::brainstorm_niche(runner, ai::AiCallScope(ctx.stop_token()),
                                            prompt_context_for_project(project), input);
  if (!answer) return std::unexpected(ApiError::from_ai(answer.error()));

  const repos::ProjectPatch patch = brainstorm_patch(*answer);
  const auto now = engine.clock().now();
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::update_project_row(conn, project.id, patch, now);
  }));
  TRY(insert_keywords(engine, project.id, idea_keywords(answer->phrases)));

  TRY(ctx.report_progress(1, kBrainstormSteps, "Localizing"));
  // The project is reloaded so add_phrases sees the new name and tagline rather than the row
  // passed in.
  const repos::Project named = TRY(load_project(engine, project.id));
  TRY(add_phrases(engine, &runner, ctx.stop_token(), named, std::nullopt, std::nullopt));
  TRY(ctx.report_progress(kBrainstormSteps, kBrainstormSteps, std::nullopt));
  return jobs::queue_follow_up_check(engine, project.id);
}

}  // namespace engine::workflows
