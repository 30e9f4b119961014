/*
 * Runs one assistant turn as a job and builds the project summaries the agent is shown.
 * run_assistant_turn reads the recent conversation first, stores the user's message and announces
 * it, and then describes either the keyword board or the optimizer's options. It renders the
 * prompt, runs the AI task with a decoder that checks the reply against the tracked markets and
 * the option count, and validates the proposed actions again. Each accepted action becomes a
 * proposed change labelled by resolve_assistant_action, and a rank check may be carried out at
 * once. The encoded record is then stored alongside the assistant's reply.
 */
#include "engine/workflows/assistant/turn.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <span>
#include <vector>

#include "ai/call_scope.h"
#include "ai/prompt/blocks.h"
#include "ai/tasks/answer_schemas.h"
#include "ai/tasks/assistant_answer.h"
#include "ai/tasks/task_request.h"
#include "ai/text_cut.h"
#include "engine/ai/ai_runner.h"
#include "engine/ai/prompt_context.h"
#include "engine/base/db_call.h"
#include "engine/core/dispatch_frame.h"
#include "engine/jobs/queue_commands.h"
#include "engine/settings/settings_storage.h"
#include "engine/workflows/assistant/apply.h"
#include "engine/workflows/assistant/changes.h"
#include "engine/workflows/optimizer/doc_edit.h"
#include "quor-core/text/utf8.h"
#include "quor-core/time.h"
#include "storage/repos/board.h"
#include "storage/repos/chat_messages.h"
#include "storage/repos/project_markets.h"

namespace engine::workflows::assistant {

namespace {

namespace repos = storage::repos;

// Progress goes from 0 to this total: 0 while the agent thinks, 1 while proposals are saved, and 2
// when the turn is done.
constexpr std::uint32_t kTurnSteps = 2;
// Rows past this count are left out of the board text.
constexpr std::size_t kBoardRows = 120;
// The board's own window, as the board export reads it.
constexpr std::uint32_t kBoardHistoryDays = 60;
constexpr std::uint32_t kBoardCompareDays = 6;
// The board or optimizer text is cut to this many characters before it enters the prompt.
constexpr std::size_t kBoardChars = 30000;
// Only the latest 12 messages are shown, each cut to 2000 characters.
constexpr std::size_t kHistoryMessages = 12;
constexpr std::size_t kHistoryChars = 2000;

// A missing figure prints "?", so the agent can tell an unknown value from a zero.
template <typename T>
std::string figure_or_unknown(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string("?");
}

// Rank stays "-" when the market has no current reading or no rank, and volume and difficulty stay
// "?" when there is no current reading. A cell with rank 3 and nothing else known prints as ` |
// XX: "phrase" rank 3 vol ? diff ?`.
std::string board_cell(const repos::BoardMarketRow& cell) {
  std::string rank = "-";
  std::string volume = "?";
  std::string difficulty = "?";
  if (cell.current) {
    if (cell.current->rank) rank = std::to_string(*cell.current->rank);
    volume = figure_or_unknown(cell.current->volume);
    difficulty = figure_or_unknown(cell.current->difficulty);
  }
  return fmt::format(" | {}: \"{}\" rank {} vol {} diff {}", cell.country, cell.phrase, rank,
                     volume, difficulty);
}

// With 15 kept messages, first is 3, so messages 3 to 14 are shown. Any role other than User is
// labelled Assistant; the caller has already removed System messages.
std::string history_block(std::span<const repos::ChatMessage> kept) {
  const std::size_t first = kept.size() > kHistoryMessages ? kept.size() - kHistoryMessages : 0;
  std::string lines;
  for (const repos::ChatMessage& message : kept.subspan(first)) {
    if (!lines.empty()) lines += '\n';
    lines += fmt::format("{}: {}", message.role == repos::ChatRole::User ? "User" : "Assistant",
                         ai::first_chars(message.content, kHistoryChars));
  }
  return ai::prompt::data_block("history", quor_core::utf8::trim_white_space(lines));
}

// When the text is not a slash command the expansion yields nothing, and the text is kept as it
// was.
std::string expand_message(const ai::prompt::PromptPack& pack, std::string_view text) {
  auto expanded = ai::tasks::expand_slash_command(pack, text);
  return expanded ? std::move(*expanded) : std::string(text);
}

// What a turn may carry out at once: a rank check, queued as the
// dispatcher's arm queues it.
std::expected<void, ApiError> run_check_now(const Engine& engine, api::Action action) {
  // Only a CheckRun is queued, the same way the dispatcher queues it; any other kind fails as
  // unsupported, which confines an auto-run to rank checks.
  if (const auto* check = std::get_if<api::CheckRun>(&action))
    return finish_arm(engine, changed_project(jobs::queue_check_run(engine, *check)));
  return std::unexpected(unsupported_action(api::action_tag(action)));
}

std::expected<std::vector<std::string>, ApiError> load_project_markets(const Engine& engine,
                                                                       std::int64_t project_id) {
  return with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::list_project_markets(conn, project_id);
  });
}

// The keyword phrases a reply carries: those of the keyword changes and the
// new name of a rename, repeats kept.
void collect_keywords(const AssistantAction& action, std::vector<std::string>& keywords) {
  // RunCheck keywords and market, phrase and option edits add nothing, and a rename contributes
  // only its new name.
  std::visit(
      [&keywords]<typename Kind>(const Kind& kind) {
        if constexpr (std::is_same_v<Kind, AddKeywords> || std::is_same_v<Kind, HideKeywords> ||
                      std::is_same_v<Kind, RemoveKeywords>) {
          keywords.insert(keywords.end(), kind.keywords.begin(), kind.keywords.end());
        } else if constexpr (std::is_same_v<Kind, RenameKeyword>) {
          keywords.push_back(kind.to);
        }
      },
      action);
}

// Used when a change cannot be resolved: option 2 gives "Edit option 2", and every other kind
// gives "Change".
std::string fallback_label(const AssistantAction& action) {
  if (const auto* edit = std::get_if<EditOption>(&action))
    return fmt::format("Edit option {}", edit->option_index);
  return "Change";
}

}  // namespace

// Rows are taken in the order the board repository returns them. A hidden keyword shows as
// "hidden" whatever its section, and otherwise an Idea keyword shows as "idea" and any other as
// "listing".
std::expected<std::string, ApiError> describe_board_for_assistant(const Engine& engine,
                                                                  std::int64_t project_id) {
  // The user's today, as the board export takes it.
  const repos::BoardWindow window{quor_core::local_day(engine.clock().now()), kBoardHistoryDays,
                                  kBoardCompareDays};
  const auto rows = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::load_board_rows(conn, project_id, window);
  }));
  std::string text;
  for (std::size_t i = 0; i < rows.size() && i < kBoardRows; ++i) {
    const repos::Keyword& keyword = rows[i].keyword;
    const std::string_view state =
        keyword.hidden ? "hidden"
                       : (keyword.section == quor_core::KeywordSection::Idea ? "idea" : "listing");
    text += fmt::format("- {} [{}]", keyword.label, state);
    for (const repos::BoardMarketRow& cell : rows[i].markets) text += board_cell(cell);
    text += '\n';
  }
  return text;
}

// option_count is passed on to the answer checks, so an option index the agent names can be
// checked against the options that exist.
std::expected<OptimizerSummary, ApiError> describe_optimizer_for_assistant(
    const Engine& engine, std::int64_t project_id) {
  const optimizer::OptimizerDoc doc = TRY(optimizer::load_optimizer_doc_locked(engine, project_id));
  OptimizerSummary summary{.text = {}, .option_count = doc.state.options.size()};
  // An absent listing field prints as empty quotes.
  const auto text = [](const std::optional<std::string>& value) {
    return value ? std::string_view(*value) : std::string_view();
  };
  for (std::size_t i = 0; i < doc.state.options.size(); ++i) {
    const optimizer::ListingOption& option = doc.state.options[i];
    // Figures are rounded to whole numbers, and the delta always carries a sign, so -3.2 prints as
    // -3 and 3 as +3.
    summary.text += fmt::format(
        "Option {}: title \"{}\" subtitle \"{}\" keywords \"{}\" short \"{}\" reach {} "
        "(\xCE\x94{:+}) "
        "difficulty {}\n",
        i, text(option.listing.title), text(option.listing.subtitle), text(option.listing.keywords),
        text(option.listing.short_description), std::llround(option.reach),
        std::llround(option.reach_delta) + 0LL, std::llround(option.difficulty));
  }
  // One line per measured phrase, with "?" for any missing figure.
  for (const ai::prompt::PhraseMetric& phrase : doc.measured) {
    summary.text += fmt::format(
        "- \"{}\" vol {} diff {} rank {}\n", phrase.phrase, figure_or_unknown(phrase.volume),
        figure_or_unknown(phrase.difficulty), figure_or_unknown(phrase.rank));
  }
  return summary;
}

std::expected<void, ApiError> run_assistant_turn(const jobs::JobCtx& ctx, const AssetBundle& bundle,
                                                 const storage::repos::Project& project,
                                                 const jobs::task::Assistant& task) {
  const Engine& engine = ctx.engine();
  const bool optimize = task.scope == quor_core::AssistantScope::Optimizer;
  const ai::AiRunner runner = TRY(build_ai_runner(engine, bundle, task.ai));

  // Read before the user's message is inserted, so the history excludes the current message, which
  // reaches the prompt as user_message instead.
  auto history = TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::recent_chat_messages(conn, project.id, task.scope, /*limited=*/true);
  }));
  std::erase_if(history,
                [](const repos::ChatMessage& m) { return m.role == repos::ChatRole::System; });
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::insert_chat_message(conn, project.id, task.scope, repos::ChatRole::User,
                                      task.text, std::nullopt, engine.clock().now());
  }));
  // The change is announced straight after the question is stored, so a thread view can show it
  // before the answer arrives.
  const std::int64_t changed[] = {project.id};
  emit_projects_changed(engine, changed);
  TRY(ctx.report_progress(0, kTurnSteps, "Thinking"));

  OptimizerSummary summary;
  // In keyword scope option_count stays 0, which is the value the answer checks then receive.
  if (optimize) {
    summary = TRY(describe_optimizer_for_assistant(engine, project.id));
  } else {
    summary.text = TRY(describe_board_for_assistant(engine, project.id));
  }
  const ai::prompt::PromptPack& pack = *runner.pack;
  const std::string message = expand_message(pack, task.text);
  const std::vector<std::string> markets = TRY(load_project_markets(engine, project.id));

  const ai::prompt::PromptContext context = prompt_context_for_project(project);
  const ai::AiCallScope scope(ctx.stop_token());
  ai::tasks::TaskRequest request{
      .system = pack.system_prompt(context, "assistant.role"),
      .prompt = pack.render(
          "assistant.prompt",
          {{"mode_note", std::string(pack.text(optimize ? "assistant.mode.optimize"
                                                        : "assistant.mode.keywords"))},
           {"markets",
            markets.empty() ? std::string("(none)") : fmt::format("{}", fmt::join(markets, ", "))},
           {"board",
            ai::prompt::data_block("board", quor_core::utf8::trim_white_space(
                                                ai::first_chars(summary.text, kBoardChars)))},
           {"history", history_block(history)},
           {"user_message",
            ai::prompt::data_block(
                "user_message", quor_core::utf8::trim_white_space(expand_message(pack, message)))},
           {"max_actions", std::to_string(ai::tasks::kMaxAssistantActions)}}),
      .schema = ai::tasks::assistant_answer_schema()};
  // The same checks serve both the decoder during the AI run and the later validation of the
  // actions.
  const ai::tasks::AssistantActionContext checks{.tracked_markets = markets,
                                                 .option_count = summary.option_count,
                                                 .optimizer_scope = optimize};
  // The request's own time-out of 240 seconds applies.
  auto answer = ai::tasks::run_task(runner, scope, std::move(request),
                                    [&](const nlohmann::json& value, ai::AiProviderId provider) {
                                      return ai::tasks::decode_assistant_reply(
                                          value, provider, project.store, checks);
                                    });
  // Any AI failure ends the turn after the user's message is stored, with no assistant message
  // written.
  if (!answer) return std::unexpected(ApiError::from_ai(answer.error()));
  const ai::tasks::ValidatedActions validated =
      ai::tasks::validate_assistant_actions(answer->actions, project.store, checks);

  TRY(ctx.report_progress(1, kTurnSteps, "Saving proposals"));
  const settings::Settings settings = TRY(settings::load_app_settings(engine.db()));
  Stored stored;
  // Ids follow the position in the accepted list, so the third accepted action becomes "c2". A
  // failed resolution does not fail the turn; the change simply takes the fallback label.
  for (std::size_t n = 0; n < validated.accepted.size(); ++n) {
    AssistantAction action = stored_action(validated.accepted[n]);
    auto resolution = resolve_assistant_action(engine, project.id, action);
    StoredChange change{.id = fmt::format("c{}", n),
                        .label = resolution ? std::move(resolution->label) : fallback_label(action),
                        .applied = false,
                        .status = ChangeStatus::Proposed,
                        .action = action};
    // Only RunCheck changes are carried out here. apply_assistant_change resolves them and runs
    // them through run_check_now, and the resulting applied or failed status is what gets stored.
    if (settings.assistant_auto_run_checks && std::holds_alternative<RunCheck>(action)) {
      change = apply_assistant_change(
          engine, project.id, std::move(change),
          [&engine](api::Action a) { return run_check_now(engine, std::move(a)); });
    }
    // Keywords are collected whatever the change's status.
    collect_keywords(action, stored.keywords);
    stored.changes.push_back(std::move(change));
  }
  // The record is encoded even when nothing was accepted, which stores empty keyword and change
  // arrays.
  const nlohmann::json record = nlohmann::json::parse(encode_stored_changes(stored));
  TRY(with_db(engine.db(), [&](storage::Connection& conn) {
    return repos::insert_chat_message(conn, project.id, task.scope, repos::ChatRole::Assistant,
                                      answer->reply, record, engine.clock().now());
  }));
  // The reply is news to whoever shows the thread, as the question was.
  emit_projects_changed(engine, changed);
  // Reports the final step with no label once the reply is stored.
  return ctx.report_progress(kTurnSteps, kTurnSteps, std::nullopt);
}

}  // namespace engine::workflows::assistant
