#include "engine/commands/command_table.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/dispatch_frame.h"
#include "engine/dispatch/dispatch.h"
#include "engine/store/store_search.h"
#include "engine/views/board.h"
#include "engine/views/board_json.h"
#include "engine/views/check_estimate.h"
#include "engine/views/markets.h"
#include "engine/views/popularity_status.h"
#include "engine/views/rank_alerts.h"
#include "engine/views/snapshot.h"
#include "engine/views/term.h"
#include "engine/workflows/ai_status.h"
#include "quor-core/app_summary.h"
#include "quor-core/try.h"

namespace engine::commands {
namespace {

constexpr ArgSpec text(std::string_view name, std::string_view type = "string") {
  return {name, ArgKind::Text, type};
}

constexpr ArgSpec kProjectId = text("projectId");
constexpr ArgSpec kStore{"store", ArgKind::Store, "Store"};

constexpr ArgSpec kProjectArgs[] = {kProjectId};
constexpr ArgSpec kStoreArgs[] = {kStore};
constexpr ArgSpec kTermArgs[] = {kProjectId, text("keywordId"), text("market")};
constexpr ArgSpec kSearchArgs[] = {kStore, text("term"), text("country")};
constexpr ArgSpec kAssistantArgs[] = {kProjectId,
                                      {"scope", ArgKind::AssistantScope, "AssistantScope"}};
constexpr ArgSpec kImportArgs[] = {
    text("fileName"), text("content"), {"format", ArgKind::ImportFormat, "ImportFormat"}};
constexpr ArgSpec kExportArgs[] = {kProjectId,
                                   text("what", R"("board" | "history" | "optimizer")"),
                                   {"format", ArgKind::ExportFormat, "ExportFormat"}};
constexpr ArgSpec kAnalyticsArgs[] = {kProjectId, {"days", ArgKind::Count, "number"}};
constexpr ArgSpec kCheckEstimateArgs[] = {kProjectId,
                                          {"markets", ArgKind::TextList, "string[]", true},
                                          {"force", ArgKind::Flag, "boolean", true}};
constexpr ArgSpec kLocalizeEstimateArgs[] = {
    kProjectId, {"scope", ArgKind::LocalizeScope, "LocalizeScope", true}};
constexpr ArgSpec kDispatchArgs[] = {{"action", ArgKind::Action, "Action"}};

CommandReply get_snapshot(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::to_value(TRY(views::get_snapshot(engine)));
}

CommandReply get_board(const Engine& engine, const CommandArgs& args, const Caller&) {
  return JsonText{views::board_json_text(TRY(views::get_board(engine, args.text("projectId"))))};
}

CommandReply get_term(const Engine& engine, const CommandArgs& args, const Caller&) {
  return views::to_value(TRY(views::get_term(engine, args.text("projectId"), args.text("keywordId"),
                                             args.text("market"))));
}

CommandReply list_markets(const Engine&, const CommandArgs& args, const Caller&) {
  return views::markets_to_value(views::list_markets(args.get<quor_core::Store>("store")));
}

CommandReply search_store(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  const auto apps = TRY(engine::search_store(engine, args.get<quor_core::Store>("store"),
                                             args.text("term"), args.text("country"), caller.stop));
  nlohmann::json cards = nlohmann::json::array();
  for (const quor_core::AppSummary& app : apps) {
    cards.push_back(quor_core::app_summary_command_json(app));
  }
  return cards;
}

CommandReply check_estimate(const Engine& engine, const CommandArgs& args, const Caller&) {
  std::optional<std::vector<std::string>> markets;
  if (const auto* given = args.find<std::vector<std::string>>("markets")) markets = *given;
  const bool* force = args.find<bool>("force");
  return views::to_value(TRY(views::get_check_estimate(engine, args.text("projectId"), markets,
                                                       force != nullptr && *force)));
}

CommandReply list_alerts(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::rank_alerts_to_value(TRY(views::collect_rank_alerts(engine)));
}

CommandReply popularity_status(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::popularity_status_to_value(TRY(views::popularity_status(engine)));
}

CommandReply ai_status(const Engine& engine, const CommandArgs&, const Caller&) {
  return JsonText{workflows::ai_status_to_value(TRY(workflows::ai_status(engine))).dump()};
}

CommandReply update_status(const Engine& engine, const CommandArgs&, const Caller&) {
  return to_json(engine.host().update_status());
}

// The engine's one entry for actions.
CommandReply dispatch(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  TRY(dispatch_action(engine, args.get<api::Action>("action"), caller.agent, caller.stop));
  return nlohmann::json(nullptr);
}

constexpr Command kCommands[] = {
    {"get_snapshot", {}, "Snapshot", &get_snapshot},
    {"get_board", kProjectArgs, "Board", &get_board},
    {"get_term", kTermArgs, "TermDetail", &get_term},
    {"get_optimizer", kProjectArgs, "OptimizerState"},
    {"list_markets", kStoreArgs, "MarketInfo[]", &list_markets},
    {"search_store", kSearchArgs, "AppSummary[]", &search_store},
    {"console_apps", kStoreArgs, "ConsoleApp[]"},
    {"console_accounts", {}, "ConsoleAccount[]"},
    {"ai_status", {}, "AiProviderStatus[]", &ai_status},
    {"popularity_status", {}, "PopularityProviderStatus[]", &popularity_status},
    {"next_version", kProjectArgs, "NextVersion"},
    {"list_alerts", {}, "RankAlert[]", &list_alerts},
    {"get_assistant", kAssistantArgs, "AssistantThread"},
    {"import_preview", kImportArgs, "ImportPreview"},
    {"mcp_clients", {}, "McpClientStatus[]"},
    {"update_status", {}, "UpdateStatus", &update_status},
    {"export_data", kExportArgs, "ExportFile"},
    {"get_analytics", kAnalyticsArgs, "StoreAnalytics"},
    {"alert_channels", {}, "AlertChannels"},
    {"get_creative", kProjectArgs, "CreativeDraft"},
    {"check_estimate", kCheckEstimateArgs, "CheckEstimate", &check_estimate},
    {"localize_estimate", kLocalizeEstimateArgs, "LocalizeEstimate"},
    {"dispatch", kDispatchArgs, "null", &dispatch},
};

}  // namespace

std::span<const Command> command_table() {
  return kCommands;
}

const Command* find_command(std::string_view name) {
  const auto found = std::ranges::find(kCommands, name, &Command::name);
  return found == std::end(kCommands) ? nullptr : &*found;
}

CommandReply run_command(const Engine& engine, const Command& command, const CommandArgs& args,
                         const Caller& caller) {
  if (!args.complete(command.args)) {
    return std::unexpected(ApiError(
        ErrorCode::Internal, fmt::format("\"{}\" was called without its arguments", command.name)));
  }
  if (!command.call) return std::unexpected(unsupported_action(command.name));
  return command.call(engine, args, caller);
}

}  // namespace engine::commands
