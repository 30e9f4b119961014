/*
 * Routes each api::Action to the engine workflow that performs it. dispatch_action sends system
 * kinds (update check, update install, feedback) to the host through run_system without entering
 * the asset bundle. Every other kind goes through dispatch_command, which visits the action with
 * CommandArms, one overload per kind, and logs only the tag and error code of a failure. Most arms
 * wrap their workflow's result with changed_project or changed_no_project before finish_arm. The
 * export arms also return the written file's path through `written`, and AssistantApply re-enters
 * dispatch_command for each action it applies.
 */
#include "engine/dispatch/dispatch.h"

#include <array>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/ai/ai_runner.h"
#include "engine/alerts/actions.h"
#include "engine/core/db_reads.h"
#include "engine/core/dispatch_frame.h"
#include "engine/exports/export_file.h"
#include "engine/jobs/queue_commands.h"
#include "engine/jobs/stop_job.h"
#include "engine/workflows/ai_select.h"
#include "engine/workflows/ai_test.h"
#include "engine/workflows/analytics_refresh.h"
#include "engine/workflows/assistant/apply.h"
#include "engine/workflows/console_accounts.h"
#include "engine/workflows/creative/draft.h"
#include "engine/workflows/creative/generate.h"
#include "engine/workflows/folders.h"
#include "engine/workflows/import_job.h"
#include "engine/workflows/keywords.h"
#include "engine/workflows/mcp_entries.h"
#include "engine/workflows/optimizer/copy_commands.h"
#include "engine/workflows/optimizer/locale_commands.h"
#include "engine/workflows/optimizer/option_commands.h"
#include "engine/workflows/optimizer/publish_prep.h"
#include "engine/workflows/popularity_connect.h"
#include "engine/workflows/popularity_sources.h"
#include "engine/workflows/project_create.h"
#include "engine/workflows/projects.h"
#include "engine/workflows/publish_job.h"
#include "engine/workflows/settings_actions.h"
#include "engine/workflows/system.h"
#include "quor-core/log.h"
#include "quor-core/text/utf8.h"

namespace engine {
namespace {

using Result = std::expected<void, ApiError>;
namespace optimizer = workflows::optimizer;

// The log target of the failure line that dispatch_command writes.
constexpr std::string_view kLogTarget = "engine::dispatch";

// `from_agent`: an agent asked over the bridge; what restarts the program
// or sends the user's data away waits for the user's yes.
Result run_system(const Engine& engine, const api::UpdatesCheck&, bool, std::stop_token stop) {
  // The agent flag is not passed on: checking for updates is not among the requests that wait for
  // the user.
  return workflows::check_updates(engine, std::move(stop));
}

Result run_system(const Engine& engine, const api::UpdatesInstall&, bool from_agent,
                  std::stop_token stop) {
  return workflows::install_update(engine, from_agent, std::move(stop));
}

Result run_system(const Engine& engine, api::FeedbackSend send, bool from_agent,
                  std::stop_token stop) {
  // The action's strings are moved into the host's Feedback; the action was taken by value and is
  // not used afterwards.
  Feedback feedback{.kind = send.kind,
                    .message = std::move(send.message),
                    .email = std::move(send.email),
                    .screenshot = std::move(send.screenshot)};
  return workflows::send_feedback(engine, std::move(feedback), from_agent, std::move(stop));
}

// Holds for each kind that run_system can be called with. It decides both is_system_action and
// which CommandArms overload forwards a kind to the host, so adding a run_system overload above
// makes that kind a system kind everywhere.
template <typename Kind>
concept SystemKind = requires(const Engine& engine, Kind kind, std::stop_token stop) {
  run_system(engine, std::move(kind), false, std::move(stop));
};

// The arms of dispatch_command, one per kind. The bundle goes to the arms
// that check the AI set-up; `from_agent` to the publish and import arms.
class CommandArms {
 public:
  // `written` may be null; only the export arms write through it.
  CommandArms(const Engine& engine, std::shared_ptr<const AssetBundle> bundle, bool from_agent,
              std::stop_token stop, std::filesystem::path* written)
      : engine_(engine),
        bundle_(std::move(bundle)),
        from_agent_(from_agent),
        stop_(std::move(stop)),
        written_(written) {}

  // Takes the action by non-const reference so that its strings can be moved into the request; the
  // visited action is not used afterwards.
  Result operator()(api::ProjectAdd& add) const {
    workflows::ProjectRequest request{.store = add.store,
                                      .app_id_or_url = std::move(add.app_id_or_url),
                                      .kind = add.kind,
                                      .folder_id = std::move(add.folder_id),
                                      .markets = std::move(add.markets),
                                      .brief = std::move(add.brief)};
    // changed_project marks the change as belonging to the project given by the workflow's result;
    // arms whose change belongs to no single project use changed_no_project instead.
    return finish_arm(engine_, changed_project(workflows::create_project(engine_, request)));
  }

  Result operator()(const api::ProjectAddAll& add_all) const {
    return finish_arm(engine_, changed_no_project(jobs::queue_add_all(engine_, add_all)));
  }

  Result operator()(const api::ProjectBrainstorm& brainstorm) const {
    // Dereferences the bundle, so dispatch_command must be given a non-null one for this kind and
    // for every kind that checks the AI set-up.
    return finish_arm(
        engine_, changed_project(workflows::brainstorm_project(
                     engine_, *bundle_, brainstorm.store, brainstorm.brief, brainstorm.markets)));
  }

  Result operator()(const api::ProjectUpdate& update) const {
    return finish_arm(engine_,
                      changed_project(workflows::update_project(engine_, update.id, update.name,
                                                                update.brief, update.auto_check)));
  }

  Result operator()(const api::ProjectMove& move) const {
    return finish_arm(engine_, changed_project(workflows::move_project(
                                   engine_, move.id, move.folder_id, move.before_id)));
  }

  Result operator()(const api::ProjectMarkets& markets) const {
    return finish_arm(engine_, changed_project(workflows::set_project_markets(engine_, markets.id,
                                                                              markets.markets)));
  }

  Result operator()(const api::ProjectRemove& remove) const {
    return finish_arm(engine_, changed_no_project(workflows::remove_project(engine_, remove.id)));
  }

  Result operator()(const api::ProjectResync& resync) const {
    return finish_arm(engine_, changed_project(workflows::resync_project(engine_, resync.id)));
  }

  Result operator()(const api::AlertsRead& read) const {
    return finish_arm(engine_, changed_no_project(alerts::mark_alerts_read(engine_, read.ids)));
  }

  Result operator()(const api::McpInstall& install) const {
    return finish_arm(engine_, changed_no_project(install_mcp(install.client)));
  }

  Result operator()(const api::McpUninstall& uninstall) const {
    return finish_arm(engine_, changed_no_project(uninstall_mcp(uninstall.client)));
  }

  Result operator()(const api::AlertsClear&) const {
    return finish_arm(engine_, changed_no_project(alerts::clear_alerts(engine_)));
  }

  Result operator()(const api::AlertChannelsSave& save) const {
    return finish_arm(engine_, changed_no_project(alerts::save_alert_channels(
                                   engine_, save.slack_webhook, save.email, save.digest)));
  }

  Result operator()(const api::AlertChannelsTest& test) const {
    // Like the analytics, console and publish arms, this one receives the caller's stop token;
    // arms without it cannot be stopped from here.
    return finish_arm(engine_,
                      changed_no_project(alerts::test_alert_channel(engine_, test.channel, stop_)));
  }

  // Waits for the whole refresh: report requests and downloads.
  Result operator()(const api::AnalyticsRefresh& refresh) const {
    // The refresh receives stop_, so a stopped caller can end the wait without waiting for every
    // download.
    return finish_arm(engine_, changed_project(workflows::refresh_store_analytics(
                                   engine_, refresh.project_id, stop_)));
  }

  Result operator()(const api::AnalyticsConnect& connect) const {
    return finish_arm(engine_, changed_project(workflows::connect_reports_bucket(
                                   engine_, connect.project_id, connect.bucket, stop_)));
  }

  Result operator()(const api::FolderCreate& create) const {
    return finish_arm(engine_, changed_no_project(workflows::create_folder(engine_, create.name)));
  }

  Result operator()(const api::FolderRename& rename) const {
    return finish_arm(
        engine_, changed_no_project(workflows::rename_folder(engine_, rename.id, rename.name)));
  }

  Result operator()(const api::FolderRemove& remove) const {
    return finish_arm(engine_, changed_no_project(workflows::remove_folder(engine_, remove.id)));
  }

  Result operator()(const api::KeywordAdd& add) const {
    // A failure is returned without finish_arm; on success the changed project is taken from the
    // added keyword's result.
    auto added =
        workflows::add_keyword(engine_, add.project_id, add.label, add.localize, add.section);
    if (!added) return std::unexpected(std::move(added).error());
    return finish_arm(engine_, ArmChanges::of_project(added->project_id));
  }

  Result operator()(const api::KeywordUpdate& update) const {
    return finish_arm(engine_, changed_project(workflows::rename_keyword_label(engine_, update.id,
                                                                               update.label)));
  }

  Result operator()(const api::TermSet& set) const {
    return finish_arm(engine_, changed_project(workflows::set_term(engine_, set.keyword_id,
                                                                   set.market, set.phrase)));
  }

  Result operator()(const api::KeywordHide& hide) const {
    return finish_arm(
        engine_, changed_project(workflows::set_keyword_hidden(engine_, hide.id, hide.hidden)));
  }

  Result operator()(const api::KeywordRemove& remove) const {
    return finish_arm(engine_, changed_project(workflows::remove_keyword(engine_, remove.id)));
  }

  Result operator()(const api::KeywordLocalize& localize) const {
    // Localizing keywords is queued with no AI check here, unlike suggesting them.
    return finish_arm(engine_, changed_project(jobs::queue_keyword_localize(engine_, localize)));
  }

  // The AI provider is checked before the project.
  Result operator()(const api::KeywordsSuggest& suggest) const {
    // The check comes first, so with no AI provider configured the error is about the provider
    // even when the project id is also bad.
    if (auto ready = check_ai_configured(engine_, *bundle_); !ready) {
      return std::unexpected(std::move(ready).error());
    }
    return finish_arm(engine_, changed_project(jobs::queue_keywords_suggest(engine_, suggest)));
  }

  Result operator()(const api::CheckRun& run) const {
    return finish_arm(engine_, changed_project(jobs::queue_check_run(engine_, run)));
  }

  Result operator()(const api::PopularityFetch& fetch) const {
    return finish_arm(engine_, changed_project(jobs::queue_popularity_fetch(engine_, fetch)));
  }

  Result operator()(const api::PopularityConnect& connect) const {
    return finish_arm(engine_, changed_no_project(workflows::connect_popularity_source(
                                   engine_, connect.source, connect.credentials)));
  }

  Result operator()(const api::PopularityDisconnect& disconnect) const {
    return finish_arm(engine_, changed_no_project(workflows::disconnect_popularity_source(
                                   engine_, disconnect.source)));
  }

  Result operator()(const api::ConsoleConnect& connect) const {
    // Connecting and testing a console account receive stop_, so the caller can give up the wait;
    // disconnecting does not.
    return finish_arm(engine_, changed_no_project(workflows::connect_console_account(
                                   engine_, connect.store, connect.credentials, stop_)));
  }

  Result operator()(const api::ConsoleTest& test) const {
    return finish_arm(engine_, changed_no_project(workflows::test_console_account(
                                   engine_, test.account_id, stop_)));
  }

  Result operator()(const api::ConsoleDisconnect& disconnect) const {
    return finish_arm(engine_, changed_no_project(workflows::disconnect_console_account(
                                   engine_, disconnect.account_id)));
  }

  // An agent's publish waits here for the user's answer.
  Result operator()(const api::OptimizerPublish& publish) const {
    // from_agent_ goes to the publish workflow, where an agent's publish waits for the user; stop_
    // lets the caller give up that wait.
    return finish_arm(
        engine_, changed_project(workflows::queue_publish(engine_, publish, from_agent_, stop_)));
  }

  Result operator()(const api::JobStop& stop) const {
    return finish_arm(engine_, changed_no_project(jobs::stop_job(engine_, stop.job_id)));
  }

  Result operator()(const api::AiSelect& select) const {
    return finish_arm(engine_, changed_no_project(workflows::select_ai_provider(engine_, select)));
  }

  Result operator()(const api::AiTest& test) const {
    return finish_arm(engine_,
                      changed_no_project(workflows::test_ai_provider(engine_, test.provider)));
  }

  Result operator()(const api::ImportFile& import) const {
    // import_file already returns what finish_arm takes, naming its own changes, and it also
    // receives from_agent_.
    return finish_arm(engine_, workflows::import_file(engine_, import, from_agent_));
  }

  // The file stays in the exports folder; like every arm, these answer
  // nothing about it.
  Result operator()(const api::ExportBoard& board) const {
    // The three export kinds share export_arm and differ only in what is exported and in which
    // format.
    return export_arm(board.project_id, exports::ExportWhat::Board, board.format);
  }

  Result operator()(const api::ExportHistory& history) const {
    return export_arm(history.project_id, exports::ExportWhat::History, history.format);
  }

  Result operator()(const api::OptimizerExport& listing) const {
    return export_arm(listing.project_id, exports::ExportWhat::Optimizer, listing.format);
  }

  Result operator()(const api::SettingsSave& save) const {
    return finish_arm(engine_, changed_no_project(workflows::save_and_apply_settings(
                                   engine_, save.settings.get())));
  }

  // The optimizer's edits announce their project themselves as well.
  Result operator()(const api::OptimizerOptionAdd& add) const {
    return finish_arm(engine_, changed_project(optimizer::optimizer_option_add(
                                   engine_, add.project_id, add.listing, add.label)));
  }

  Result operator()(const api::OptimizerOptionUpdate& update) const {
    return finish_arm(engine_, changed_project(optimizer::optimizer_option_update(
                                   engine_, update.project_id, update.option_id, update.listing)));
  }

  Result operator()(const api::OptimizerOptionRemove& remove) const {
    return finish_arm(engine_, changed_project(optimizer::optimizer_option_remove(
                                   engine_, remove.project_id, remove.option_id)));
  }

  Result operator()(const api::OptimizerChoose& choose) const {
    return finish_arm(engine_,
                      changed_project(optimizer::optimizer_choose(
                          engine_, choose.project_id, choose.option_id, choose.core_phrases)));
  }

  Result operator()(const api::OptimizerLocaleSet& set) const {
    return finish_arm(engine_, changed_project(optimizer::optimizer_locale_set(
                                   engine_, set.project_id, set.locale, set.fields)));
  }

  Result operator()(const api::OptimizerLocalePick& pick) const {
    return finish_arm(engine_,
                      changed_project(optimizer::optimizer_locale_pick(
                          engine_, pick.project_id, pick.locale, pick.keyword, pick.phrase)));
  }

  Result operator()(const api::OptimizerClear& clear) const {
    return finish_arm(engine_,
                      changed_project(optimizer::optimizer_clear(engine_, clear.project_id)));
  }

  Result operator()(const api::OptimizerCopySet& set) const {
    return finish_arm(engine_, changed_project(optimizer::optimizer_copy_set(engine_, set)));
  }

  // The AI provider (the action's, else the settings') before the project.
  Result operator()(const api::OptimizerStart& start) const {
    if (auto ready = check_ai_configured(engine_, *bundle_, start.ai); !ready) {
      return std::unexpected(std::move(ready).error());
    }
    return finish_arm(engine_, changed_project(jobs::queue_optimizer_start(engine_, start)));
  }

  Result operator()(const api::OptimizerMore& more) const {
    // Unlike start, rewrite, ask and generate, this check passes no provider from the action and
    // tests only the default set-up.
    if (auto ready = check_ai_configured(engine_, *bundle_); !ready) {
      return std::unexpected(std::move(ready).error());
    }
    return finish_arm(engine_, changed_project(jobs::queue_optimizer_more(engine_, more)));
  }

  Result operator()(const api::OptimizerLocalize& localize) const {
    if (auto ready = check_ai_configured(engine_, *bundle_); !ready) {
      return std::unexpected(std::move(ready).error());
    }
    return finish_arm(engine_, changed_project(jobs::queue_optimizer_localize(engine_, localize)));
  }

  // The AI provider (the action's, else the settings'), then the fields
  // against the project's store; the job gets the fields as sent.
  Result operator()(const api::OptimizerCopyRewrite& rewrite) const {
    // The lambda lets each TRY leave the whole chain early, so the first failing check ends it and
    // finish_arm sees that error; a missing project, for example, stops before the fields are
    // checked, and the job is queued only after all three checks pass.
    const auto queued = [&]() -> std::expected<std::int64_t, ApiError> {
      TRY(check_ai_configured(engine_, *bundle_, rewrite.ai));
      const auto project = TRY(load_project_arg(engine_, rewrite.project_id));
      // The resolved fields are discarded: this only rejects fields the project's store lacks, and
      // the job gets rewrite.fields unchanged.
      TRY(optimizer::resolve_copy_fields(project.store, rewrite.fields));
      return jobs::queue_optimizer_copy_rewrite(engine_, rewrite);
    }();
    return finish_arm(engine_, changed_project(queued));
  }

  // The AI provider first, then the text, then the project.
  Result operator()(const api::AssistantAsk& ask) const {
    const auto queued = [&]() -> std::expected<std::int64_t, ApiError> {
      TRY(check_ai_configured(engine_, *bundle_, ask.ai));
      // A message of white space alone, such as "  \n", is refused before anything is queued.
      if (quor_core::utf8::trim_white_space(ask.text).empty())
        return std::unexpected(ApiError::invalid_input("type a message first"));
      return jobs::queue_assistant_ask(engine_, ask);
    }();
    return finish_arm(engine_, changed_project(queued));
  }

  Result operator()(const api::AssistantClear& clear) const {
    return finish_arm(engine_, changed_project(workflows::assistant::clear_assistant_thread(
                                   engine_, clear.project_id)));
  }

  // A change runs its actions through this dispatcher as the user's own,
  // one after the other; only the kinds a change may stand for get here.
  Result operator()(const api::AssistantApply& apply) const {
    // Re-enters dispatch_command with the same bundle and stop token, with from_agent false even
    // when the apply itself came from an agent, and with no `written` pointer. It captures `this`,
    // so it is valid only while this arm object lives, which covers the apply call.
    const workflows::assistant::RunAction run = [this](api::Action action) {
      return dispatch_command(engine_, bundle_, std::move(action), /*from_agent=*/false, stop_);
    };
    return finish_arm(engine_,
                      changed_project(workflows::assistant::apply_assistant_changes(
                          engine_, apply.project_id, apply.message_id, apply.action_ids, run)));
  }

  Result operator()(const api::AssistantDismiss& dismiss) const {
    return finish_arm(engine_,
                      changed_project(workflows::assistant::dismiss_assistant_changes(
                          engine_, dismiss.project_id, dismiss.message_id, dismiss.action_ids)));
  }

  Result operator()(const api::CreativeSave& save) const {
    return finish_arm(engine_, changed_project(workflows::creative::save_creative_edit(
                                   engine_, save.project_id, save.captions, save.event)));
  }

  // The AI provider, then the selection, then the project.
  Result operator()(const api::CreativeGenerate& generate) const {
    const auto queued = [&]() -> std::expected<std::int64_t, ApiError> {
      TRY(check_ai_configured(engine_, *bundle_, generate.ai));
      // The selection is checked before anything is queued; the project comes last, in the
      // queueing itself.
      TRY(workflows::creative::check_creative_selection(generate.captions, generate.event));
      return jobs::queue_creative_generate(engine_, generate);
    }();
    return finish_arm(engine_, changed_project(queued));
  }

  // The host answers these; the dispatcher announces nothing for them.
  template <SystemKind Kind>
  Result operator()(Kind& kind) const {
    // System kinds that reach dispatch_command, for example through AssistantApply, also go to the
    // host here. Non-template overloads win for every other kind, and the kind is moved because
    // the visited action is not used again.
    return run_system(engine_, std::move(kind), from_agent_, stop_);
  }

 private:
  // Needs both the home directory and the bridge path from the configuration; if either is
  // missing, it fails before the entry is written.
  std::expected<void, ApiError> install_mcp(api::McpClientId client) const {
    const auto home = TRY(workflows::require_home_dir(engine_.config().home_dir));
    const auto bridge = TRY(workflows::require_mcp_bridge_path(engine_.config().mcp_bridge_path));
    return workflows::install_mcp_client_entry(home, client, bridge, engine_.clock());
  }

  // Removing an entry needs only the home directory, not the bridge path.
  std::expected<void, ApiError> uninstall_mcp(api::McpClientId client) const {
    const auto home = TRY(workflows::require_home_dir(engine_.config().home_dir));
    return workflows::uninstall_mcp_client_entry(home, client, engine_.clock());
  }

  // The export's error is returned without finish_arm. On success the path goes to `written` when
  // the caller passed one, and the arm reports a change with no project.
  Result export_arm(const std::string& project_id, exports::ExportWhat what,
                    api::ExportFormat format) const {
    auto written = exports::export_to_file(engine_, project_id, what, format);
    if (!written) return std::unexpected(std::move(written).error());
    if (written_) *written_ = *std::move(written);
    return finish_arm(engine_, ArmChanges::no_project());
  }

  const Engine& engine_;
  std::shared_ptr<const AssetBundle> bundle_;
  // Forwarded only to the system, publish and import arms.
  bool from_agent_;
  // The caller's token, passed to the arms that may wait and to the actions that AssistantApply
  // dispatches again.
  std::stop_token stop_;
  std::filesystem::path* written_;
};

}  // namespace

// System kinds skip enter_with_bundle, so an update check, an update install and sending feedback
// do not need the asset bundle; every other kind enters the bundle first.
std::expected<void, ApiError> dispatch_action(const Engine& engine, api::Action action,
                                              bool from_agent, std::stop_token stop,
                                              std::filesystem::path* written) {
  if (is_system_action(action)) {
    return dispatch_system_command(engine, std::move(action), from_agent, std::move(stop));
  }
  return dispatch_command(engine, enter_with_bundle(engine), std::move(action), from_agent,
                          std::move(stop), written);
}

// Takes a bundle that has already been entered, so AssistantApply's nested dispatches reuse it
// instead of entering it again; `written` may be null.
std::expected<void, ApiError> dispatch_command(const Engine& engine,
                                               std::shared_ptr<const AssetBundle> bundle,
                                               api::Action action, bool from_agent,
                                               std::stop_token stop,
                                               std::filesystem::path* written) {
  // The tag is read before the visit, because the arms may move the action's fields out.
  std::string_view tag = api::action_tag(action);
  // std::visit needs an overload for every alternative, so each kind of api::Action must have a
  // CommandArms arm or a run_system overload for this to compile.
  Result result = std::visit(
      CommandArms(engine, std::move(bundle), from_agent, std::move(stop), written), action);
  // The tag and the code only: an action's fields and the messages built
  // from them may hold secrets.
  if (!result) {
    // Only failures are logged, at debug level; success logs nothing.
    quor_core::log::debug(
        kLogTarget, "action failed",
        {{"action", std::string(tag)}, {"code", std::string(to_text(result.error().code))}});
  }
  return result;
}

bool is_system_action(const api::Action& action) {
  // Evaluates the concept for the kind the variant holds: true for UpdatesInstall, false for
  // ProjectAdd.
  return std::visit([]<typename Kind>(const Kind&) { return SystemKind<Kind>; }, action);
}

std::expected<void, ApiError> dispatch_system_command(const Engine& engine, api::Action action,
                                                      bool from_agent, std::stop_token stop) {
  // Visits by reference so that the system kind can be moved into run_system.
  return std::visit(
      [&]<typename Kind>(Kind& kind) -> Result {
        if constexpr (SystemKind<Kind>) {
          return run_system(engine, std::move(kind), from_agent, std::move(stop));
        } else {
          // A non-system kind sent here is not run: it fails with unsupported_action, named by its
          // tag.
          return std::unexpected(unsupported_action(Kind::kTag));
        }
      },
      action);
}

}  // namespace engine
