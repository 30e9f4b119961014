/*
 * Runs the long-copy job for a project's main listing. It reads the optimizer document under the
 * lock and resolves which copy fields to write. It then picks the target phrases and builds one
 * prompt from the listing, the current copy, the targets and the store's rules. The AI answers in
 * JSON shaped by a schema that holds only the wanted fields. The AI call runs between the locked
 * read and a separate editing transaction, so nothing waits on the AI while holding the lock; that
 * transaction reloads the latest document and overwrites only the wanted fields and the rationale.
 */
#include "engine/workflows/optimizer/copy_run.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "ai/call_scope.h"
#include "ai/prompt/blocks.h"
#include "ai/schema/builders.h"
#include "ai/tasks/copy_answer.h"
#include "ai/tasks/run.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/args.h"
#include "engine/workflows/optimizer/copy_check.h"
#include "engine/workflows/optimizer/copy_targets.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "engine/workflows/optimizer/listing_context.h"
#include "engine/workflows/optimizer/publish_prep.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::workflows::optimizer {
namespace {

// These bound the schema's strings; copy_rules writes the same limits as literal text ("4000",
// "170"), so a change here must also be made there.
constexpr std::uint64_t kDescriptionLimit = 4000;
constexpr std::uint64_t kPromotionalTextLimit = 170;

std::string trimmed(std::string_view text) {
  return std::string(quor_core::utf8::trim_white_space(text));
}

// Renders each target as "phrase (volume N)", with "?" when the volume is unknown, e.g. {"photo
// editor", 1200} becomes "photo editor (volume 1200)", then bullets the lines.
std::string target_lines(const std::vector<ai::prompt::PhraseMetric>& targets) {
  std::vector<std::string> lines;
  for (const ai::prompt::PhraseMetric& target : targets)
    lines.push_back(fmt::format("{} (volume {})", target.phrase,
                                target.volume ? std::to_string(*target.volume) : "?"));
  return ai::prompt::bullet_list(lines);
}

// Google's description rule also carries a keyword density cap of 3.0; Apple's carries only the
// limit. With nothing wanted the result is an empty string.
std::string copy_rules(const ai::prompt::PromptPack& pack, quor_core::Store store,
                       ai::tasks::CopyWants wants) {
  std::vector<std::string> rules;
  if (wants.description) {
    rules.push_back(store == quor_core::Store::Google
                        ? pack.render("copy.rule.description.google",
                                      {{"limit", "4000"}, {"max_density", "3.0"}})
                        : pack.render("copy.rule.description.apple", {{"limit", "4000"}}));
  }
  if (wants.promotional_text)
    rules.push_back(pack.render("copy.rule.promotional_text", {{"limit", "170"}}));
  return fmt::format("{}", fmt::join(rules, "\n"));
}

// The rationale is always asked for. When neither field is wanted, the last branch still asks for
// a description.
nlohmann::json copy_schema(ai::tasks::CopyWants wants) {
  using namespace ai::schema;
  const nlohmann::json description = bounded_string_schema(kDescriptionLimit);
  const nlohmann::json promotional = bounded_string_schema(kPromotionalTextLimit);
  const nlohmann::json rationale = string_schema();
  if (wants.description && wants.promotional_text)
    return object_schema({{"description", description},
                          {"promotional_text", promotional},
                          {"rationale", rationale}});
  if (wants.promotional_text)
    return object_schema({{"promotional_text", promotional}, {"rationale", rationale}});
  return object_schema({{"description", description}, {"rationale", rationale}});
}

}  // namespace

std::expected<void, ApiError> optimizer_copy(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                             const storage::repos::Project& project,
                                             const jobs::task::OptimizerCopy& task) {
  const Engine& engine = ctx.engine();
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, task.ai));
  // A snapshot read without a transaction, used only to build the prompt; the save below reloads
  // the document instead of writing this copy back.
  const OptimizerDoc doc = TRY(load_optimizer_doc_locked(engine, project.id));
  // The main locale exists only after a start run, and the prompt cannot be built without it.
  if (!doc.state.main_locale)
    return std::unexpected(ApiError(ErrorCode::InvalidInput, "start the optimizer first"));
  const std::vector<CopyField> fields = TRY(resolve_copy_fields(project.store, task.fields));
  const ai::tasks::CopyWants wants{
      .description = std::ranges::find(fields, CopyField::Description) != fields.end(),
      .promotional_text = std::ranges::find(fields, CopyField::PromotionalText) != fields.end()};
  // Falls back to the project's main country when the document names no main market.
  const std::string market_code = doc.state.main_market.value_or(project.main_country);
  const std::vector<std::string> targets =
      copy_target_phrases(doc.state.copy.target_phrases, doc.state.core_phrases, doc.measured);
  // Progress is reported before the market is parsed, so a bad market code fails after the job has
  // shown "Writing copy".
  TRY(ctx.report_progress(0, 1, "Writing copy"));
  const quor_core::MarketInfo* market = TRY(parse_market_arg(project.store, market_code));

  const ai::prompt::PromptPack& pack = *runner.pack;
  const quor_core::Listing& live = doc.state.current;
  // An absent field is shown to the AI as "(none)" rather than left out.
  const std::string current =
      pack.render("copy.current", {{"description", live.description.value_or("(none)")},
                                   {"promotional_text", live.promotional_text.value_or("(none)")}});
  const ai::prompt::PromptContext context =
      prompt_context_for_project(project).with_directions(task.directions);
  std::string prompt = pack.render(
      "copy.prompt",
      {{"locale", *doc.state.main_locale},
       {"country", quor_core::ascii_upper(market->country)},
       {"listing", ai::prompt::data_block("listing", trimmed(listing_context_lines(doc)))},
       {"current", ai::prompt::data_block("current_copy", trimmed(current))},
       {"targets", ai::prompt::data_block("target_phrases",
                                          trimmed(target_lines(ai::tasks::attach_phrase_metrics(
                                              targets, doc.measured))))},
       {"rules", copy_rules(pack, project.store, wants)}});

  // Built once from the fields and targets; the decoder uses it to judge every answer the provider
  // returns.
  const ai::tasks::CopyCheck check = copy_field_problems(fields, targets, project.store);
  // Each answer, together with the provider that gave it, goes through decode_copy_draft with the
  // same wants and check; an AI failure becomes the job's error at the next line.
  auto draft = ai::tasks::run_task_with_repair(
      runner, ai::AiCallScope(ctx.stop_token()), pack.system_prompt(context, "copy.role"),
      std::move(prompt), copy_schema(wants),
      [&](const nlohmann::json& answer, ai::AiProviderId provider) {
        return ai::tasks::decode_copy_draft(answer, provider, wants, check);
      });
  if (!draft) return std::unexpected(ApiError::from_ai(draft.error()));

  // The latest document is edited, not `doc`, so edits saved while the AI was writing are kept; a
  // field that was not wanted keeps its text.
  TRY(change_optimizer_doc(
      engine, project.id, [&](OptimizerDoc& latest) -> std::expected<void, ApiError> {
        ListingCopy& copy = latest.state.copy;
        if (wants.description) copy.description = trimmed(draft->description);
        if (wants.promotional_text) copy.promotional_text = trimmed(draft->promotional_text);
        const std::string rationale = trimmed(draft->rationale);
        // The rationale is replaced on every run; a blank one clears the previous rationale
        // instead of keeping it.
        copy.rationale = rationale.empty() ? std::nullopt : std::optional<std::string>(rationale);
        return {};
      }));
  return ctx.report_progress(1, 1, std::nullopt);
}

}  // namespace engine::workflows::optimizer
