/*
 * Runs the set-up of a new project in three reported stages: an optional console link and the
 * store fill, then first keywords, then localisation. It ends by queuing a follow-up check and
 * emitting a change event. The project is loaded again after the link and after the fill, so later
 * stages work on what earlier ones wrote. The AI runner is built once and handed down as a pointer
 * that is null when no provider is configured, which sends add_first_keywords and add_phrases down
 * their paths without AI.
 */
#include "engine/workflows/setup_project_job.h"

#include <cstdint>
#include <vector>

#include "engine/ai/ai_runner.h"
#include "engine/core/db_reads.h"
#include "engine/jobs/enqueue.h"
#include "engine/workflows/add_phrases.h"
#include "engine/workflows/keywords.h"
#include "engine/workflows/setup_project.h"
#include "engine/workflows/suggest_keywords.h"

namespace engine::workflows {
namespace {

namespace repos = storage::repos;

// Progress is reported as 0, 1 and 2 of kSteps, then kSteps of kSteps, so the last report reads 3
// of 3.
constexpr std::uint32_t kSteps = 3;

constexpr std::uint64_t kFirstSuggestedIdeas = 15;

// A project without keywords gets the AI's suggestions, the phrases its
// listing already covers included; without an AI provider (no `runner`),
// the title of its main market's listing (a blank or missing title adds
// none).
std::expected<void, ApiError> add_first_keywords(const jobs::JobCtx& ctx,
                                                 const ai::AiRunner* runner,
                                                 const repos::Project& project) {
  const Engine& engine = ctx.engine();
  const auto keywords = TRY(list_project_keywords(engine, project.id));
  // Any keyword the project already has ends this step, so the project keeps what it has and gets
  // nothing added.
  if (!keywords.empty()) return {};
  if (runner) {
    TRY(suggest_keywords(
        engine, *runner, ctx.stop_token(), project,
        {.count = kFirstSuggestedIdeas, .hint = std::nullopt, .include_listing = true}));
    return {};
  }
  const auto listing =
      TRY(load_market_listing(engine, project.id, project.store, project.main_country));
  // A listing without a title adds nothing; with one, the whole title becomes a single manual
  // keyword in the listing section.
  if (!listing.title) return {};
  TRY(insert_keywords(
      engine, project.id,
      {{*listing.title, quor_core::KeywordSection::Listing, repos::KeywordSource::Manual}}));
  return {};
}

}  // namespace

std::expected<void, ApiError> setup_project_job(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                const repos::Project& project,
                                                const jobs::task::SetupProject& task,
                                                const ConsoleListingReader* console) {
  const Engine& engine = ctx.engine();
  const std::optional<ai::AiRunner> configured = configured_ai_runner(engine, bundle);
  // Points into `configured`, which lives until the job returns, so every use below sees a valid
  // runner or null.
  const ai::AiRunner* runner = configured ? &*configured : nullptr;
  TRY(ctx.report_progress(0, kSteps, "Reading the store listing"));
  // Without a console reader no account is linked, and setup_project below also reads no console.
  if (console) TRY(link_console_account(engine, project, *console));

  // Read again before each stage, so it sees what the stage before wrote.
  const repos::Project linked = TRY(load_project(engine, project.id));
  TRY(setup_project(engine, linked, console));
  const repos::Project filled = TRY(load_project(engine, project.id));

  TRY(ctx.report_progress(1, kSteps, "Finding keywords"));
  // Skipped unless the task asks for a brainstorm; localisation still runs either way.
  if (task.brainstorm) TRY(add_first_keywords(ctx, runner, filled));
  TRY(ctx.report_progress(2, kSteps, "Localizing"));
  TRY(add_phrases(engine, runner, ctx.stop_token(), filled, std::nullopt, std::nullopt));
  TRY(ctx.report_progress(kSteps, kSteps, std::nullopt));

  // Reached only when every stage above succeeded, so a failed set-up queues no check from this
  // job.
  TRY(jobs::queue_follow_up_check(engine, filled.id));
  emit_project_changed(engine, filled.id);
  return {};
}

}  // namespace engine::workflows
