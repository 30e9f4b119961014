/*
 * Builds the constant command table and answers lookups into it for the page and the bridge.
 * Argument lists are constant ArgSpec arrays made by small constexpr helpers and shared between
 * rows. Each engine row points at a handler that reads its arguments by name from CommandArgs,
 * calls a view, workflow or export, and answers either a JSON value or JSON text already written.
 * Compile-time checks require every non-host row to have a handler and every bridge place from 1
 * to the count to be taken exactly once, which kBridgeMethodNames relies on. run_command checks
 * that the arguments are complete before any handler runs, so the handlers' get and text calls
 * always find their required values.
 */
#include "engine/commands/command_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "ai/agent_env.h"
#include "engine/base/db_call.h"
#include "engine/core/dispatch_frame.h"
#include "engine/dispatch/dispatch.h"
#include "engine/exports/export_file.h"
#include "engine/store/store_search.h"
#include "engine/views/ai_status.h"
#include "engine/views/alert_channels.h"
#include "engine/views/assistant_thread.h"
#include "engine/views/board.h"
#include "engine/views/board_json.h"
#include "engine/views/check_estimate.h"
#include "engine/views/console_account_list.h"
#include "engine/views/console_apps.h"
#include "engine/views/creative.h"
#include "engine/views/import_preview.h"
#include "engine/views/localize_estimate.h"
#include "engine/views/markets.h"
#include "engine/views/mcp_clients.h"
#include "engine/views/next_version.h"
#include "engine/views/optimizer_view.h"
#include "engine/views/popularity_status.h"
#include "engine/views/rank_alerts.h"
#include "engine/views/snapshot.h"
#include "engine/views/store_analytics.h"
#include "engine/views/term.h"
#include "quor-core/app_summary.h"
#include "quor-core/try.h"
#include "storage/repos/settings.h"

namespace engine::commands {
namespace {

// Builds a Text argument with the given check and limit; `optional` stays false. The type defaults
// to "string", but a caller may pass other declaration text, as export's "what" does.
constexpr ArgSpec text_arg(std::string_view name, TextCheck check, std::uint32_t limit,
                           std::string_view type = "string") {
  return {.name = name, .kind = ArgKind::Text, .type = type, .check = check, .limit = limit};
}

// A text the page trims and bounds: at most `limit` characters.
constexpr ArgSpec trimmed_arg(std::string_view name, std::uint16_t limit,
                              std::string_view type = "string") {
  // The limit is a uint16_t here, so a trimmed text can be bounded at no more than 65535
  // characters. Larger bounds, such as the import content's, go through text_arg directly.
  return text_arg(name, TextCheck::Trimmed, limit, type);
}

constexpr ArgSpec id_arg(std::string_view name) {
  // An id is bounded at 64 characters after trimming, and may hold only the characters
  // TextCheck::Id allows.
  return text_arg(name, TextCheck::Id, 64);
}

constexpr ArgSpec country_arg(std::string_view name) {
  // The limit of 2 matches the two letters the Country check requires, so the two checks agree on
  // length.
  return text_arg(name, TextCheck::Country, 2);
}

// Shared by every command that takes a project. A change to its check or limit changes all of them
// at once.
constexpr ArgSpec kProjectId = id_arg("projectId");
// An enumeration argument has no text check; its value is already a quor_core::Store when it is
// added.
constexpr ArgSpec kStore{"store", ArgKind::Store, "Store"};

constexpr ArgSpec kProjectArgs[] = {kProjectId};
constexpr ArgSpec kStoreArgs[] = {kStore};
constexpr ArgSpec kTermArgs[] = {kProjectId, id_arg("keywordId"), country_arg("market")};
// The search term is trimmed and kept to at most 300 characters. The country must be two letters,
// which add lower-cases before the handler reads it.
constexpr ArgSpec kSearchArgs[] = {kStore, trimmed_arg("term", 300), country_arg("country")};
constexpr ArgSpec kAssistantArgs[] = {kProjectId,
                                      {"scope", ArgKind::AssistantScope, "AssistantScope"}};
// fileName is trimmed and bounded at 255 characters. content is AsSent, so its white space is kept
// and only its size is bounded, at 20,971,520 bytes (20 × 1024 × 1024).
constexpr ArgSpec kImportArgs[] = {trimmed_arg("fileName", 255),
                                   text_arg("content", TextCheck::AsSent, 20'971'520),
                                   {"format", ArgKind::ImportFormat, "ImportFormat"}};
// "what" is only trimmed and bounded at 16 characters; the union of three literals is the type
// text the declaration shows for it.
constexpr ArgSpec kExportArgs[] = {kProjectId,
                                   trimmed_arg("what", 16, R"("board" | "history" | "optimizer")"),
                                   {"format", ArgKind::ExportFormat, "ExportFormat"}};
// The project is checked before the period, in the order they are declared.
constexpr ArgSpec kAnalyticsArgs[] = {kProjectId, {"days", ArgKind::Count, "number"}};
// Both markets and force are optional. Each text of markets passes the Country check on its own,
// and force uses the positional form, where the fourth value sets `optional`.
constexpr ArgSpec kCheckEstimateArgs[] = {kProjectId,
                                          {.name = "markets",
                                           .kind = ArgKind::TextList,
                                           .type = "string[]",
                                           .optional = true,
                                           .check = TextCheck::Country,
                                           .limit = 2},
                                          {"force", ArgKind::Flag, "boolean", true}};
// scope is optional; localize_estimate falls back to LocalizeScope::Markets when it is absent.
constexpr ArgSpec kLocalizeEstimateArgs[] = {
    kProjectId, {"scope", ArgKind::LocalizeScope, "LocalizeScope", true}};
constexpr ArgSpec kDispatchArgs[] = {{"action", ArgKind::Action, "Action"}};
// Only trimmed and bounded at 2048 characters here. The host's open_external answers this command,
// so no engine check of the link's host is made in this table.
constexpr ArgSpec kLinkArgs[] = {trimmed_arg("url", 2048)};
// Shared by reveal_path and read_asc_key: one trimmed path of at most 4096 characters.
constexpr ArgSpec kPathArgs[] = {trimmed_arg("path", 4096)};
// The provider is read first, so a call with both wrong names the provider.
constexpr ArgSpec kAiSetupArgs[] = {{"provider", ArgKind::AiProvider, "AiProviderId"},
                                    {"step", ArgKind::AiSetupStep, "AiSetupStepId"}};

// bridge_place stays 0, so find_bridge_command never returns a row built with kPageOnly.
constexpr Transports kPageOnly{.page = true};

constexpr Transports page_and_bridge(std::uint8_t bridge_place) {
  // bridge_place is the method's position in the bridge's `methods` reply, counted from 1.
  return {.page = true, .bridge_place = bridge_place};
}

// A command the desktop shell answers; the page only calls it.
constexpr Command host_command(std::string_view name, std::span<const ArgSpec> args = {}) {
  // Host commands have no call and no result type. `host = true` is what lets them pass the
  // static_assert below and keeps them out of the CommandMap.
  return {.name = name,
          .transports = kPageOnly,
          .args = args,
          .result = {},
          .call = nullptr,
          .host = true};
}

CommandReply get_snapshot(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::to_value(TRY(views::get_snapshot(engine)));
}

CommandReply get_board(const Engine& engine, const CommandArgs& args, const Caller&) {
  // The board is answered as JsonText written directly by board_json_text, not as a built
  // nlohmann::json value.
  return JsonText{views::board_json_text(TRY(views::get_board(engine, args.text("projectId"))))};
}

CommandReply get_term(const Engine& engine, const CommandArgs& args, const Caller&) {
  // The three texts are read in declaration order: project, keyword, then market, the last already
  // lower-cased by the Country check.
  return views::to_value(TRY(views::get_term(engine, args.text("projectId"), args.text("keywordId"),
                                             args.text("market"))));
}

// The bridge answers with the state's value tree, keys in byte order as in
// the stored document; the page gets the members in declaration order.
CommandReply get_optimizer(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  const auto state = TRY(views::get_optimizer(engine, args.text("projectId")));
  // An agent gets the value tree. Any other caller gets the state's text from
  // optimizer_state_text, which is passed -1.
  if (caller.agent) return workflows::optimizer::to_value(state);
  return JsonText{TRY(workflows::optimizer::optimizer_state_text(state, -1))};
}

// The bridge answers with keys in byte order, the page in declared order.
CommandReply get_assistant(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  const auto thread = TRY(views::get_assistant(engine, args.text("projectId"),
                                               args.get<quor_core::AssistantScope>("scope")));
  if (caller.agent) return views::to_value(thread);
  // ordered_json keeps members in insertion order, which is why the page sees them in declared
  // order. dump(-1, ' ', false, replace) writes compact JSON without escaping non-ASCII, and
  // replaces invalid UTF-8 instead of throwing.
  return JsonText{views::to_value<nlohmann::ordered_json>(thread).dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

CommandReply get_creative(const Engine& engine, const CommandArgs& args, const Caller&) {
  // Dumped compactly, with invalid UTF-8 replaced rather than raising an exception, as in
  // get_assistant's page reply.
  return JsonText{TRY(views::get_creative(engine, args.text("projectId")))
                      .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

CommandReply list_markets(const Engine&, const CommandArgs& args, const Caller&) {
  // Reads no engine state and has no failure path: the markets depend only on the store argument.
  return views::markets_to_value(views::list_markets(args.get<quor_core::Store>("store")));
}

CommandReply search_store(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  // caller.stop is passed on so the store search can be ended early.
  const auto apps = TRY(engine::search_store(engine, args.get<quor_core::Store>("store"),
                                             args.text("term"), args.text("country"), caller.stop));
  // Starting from an explicit array makes zero results answer [] rather than the null of a default
  // nlohmann::json.
  nlohmann::json cards = nlohmann::json::array();
  for (const quor_core::AppSummary& app : apps) {
    cards.push_back(quor_core::app_summary_command_json(app));
  }
  return cards;
}

CommandReply check_estimate(const Engine& engine, const CommandArgs& args, const Caller&) {
  // markets stays empty (nullopt) when the argument was not given. That keeps "no list" apart from
  // a given empty list, which is passed on as an empty vector.
  std::optional<std::vector<std::string>> markets;
  if (const auto* given = args.find<std::vector<std::string>>("markets")) markets = *given;
  // A missing force counts as false: the call passes true only when the flag was given and set.
  const bool* force = args.find<bool>("force");
  return api::to_value(TRY(views::get_check_estimate(engine, args.text("projectId"), markets,
                                                     force != nullptr && *force)));
}

CommandReply get_analytics(const Engine& engine, const CommandArgs& args, const Caller&) {
  // days is a required Count, so get finds it. The analytics value is dumped to text here, before
  // it is returned.
  return JsonText{
      views::to_value(TRY(views::build_store_analytics(engine, args.text("projectId"),
                                                       args.get<std::uint32_t>("days"))))
          .dump()};
}

// No scope (or null) estimates the run of the project's markets.
CommandReply localize_estimate(const Engine& engine, const CommandArgs& args, const Caller&) {
  const auto* scope = args.find<api::LocalizeScope>("scope");
  return TRY(views::get_localize_estimate(engine, args.text("projectId"),
                                          scope ? *scope : api::LocalizeScope::Markets));
}

CommandReply list_alerts(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::rank_alerts_to_value(TRY(views::collect_rank_alerts(engine)));
}

CommandReply alert_channels(const Engine& engine, const CommandArgs&, const Caller&) {
  return TRY(views::alert_channels(engine));
}

CommandReply popularity_status(const Engine& engine, const CommandArgs&, const Caller&) {
  return views::popularity_status_to_value(TRY(views::popularity_status(engine)));
}

CommandReply ai_status(const Engine& engine, const CommandArgs&, const Caller&) {
  return JsonText{views::ai_status_to_value(TRY(views::ai_status(engine))).dump()};
}

CommandReply console_apps(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  // caller.stop is passed on so the console query can be ended early; the view's JSON is dumped to
  // text.
  return JsonText{
      TRY(views::console_apps(engine, args.get<quor_core::Store>("store"), caller.stop)).dump()};
}

CommandReply console_accounts(const Engine& engine, const CommandArgs&, const Caller&) {
  return JsonText{TRY(views::console_accounts(engine)).dump()};
}

CommandReply next_version(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  // Also takes caller.stop, so working out the next version can be ended early.
  return JsonText{
      to_value(TRY(views::next_version(engine, args.text("projectId"), caller.stop))).dump()};
}

// The agents are looked for as the AI settings look for them: our PATH and
// HOME.
CommandReply mcp_clients(const Engine& engine, const CommandArgs&, const Caller&) {
  // No TRY: the client list is built from the home directory and bridge path in the engine's
  // config, and this handler always answers a value.
  return JsonText{views::mcp_clients_json(views::mcp_clients(
      engine.config().home_dir, engine.config().mcp_bridge_path, ai::AgentEnv::capture(false)))};
}

CommandReply update_status(const Engine& engine, const CommandArgs&, const Caller&) {
  // The status comes from the engine's host, not from a view, and is turned into JSON with
  // to_json.
  return to_json(engine.host().update_status());
}

CommandReply export_data(const Engine& engine, const CommandArgs& args, const Caller&) {
  // "what" is passed on as the trimmed text, and the format as its enumeration value.
  return TRY(exports::export_data(engine, args.text("projectId"), args.text("what"),
                                  args.get<api::ExportFormat>("format")));
}

// What an import of the content would bring in; the file's name only
// labels the call.
CommandReply import_preview(const Engine& engine, const CommandArgs& args, const Caller&) {
  const auto preview = TRY(views::import_preview(engine, args.text("content"),
                                                 args.get<quor_core::ImportFormat>("format")));
  // The content is still as sent, untrimmed, when it reaches the preview.
  return JsonText{views::to_value(preview).dump()};
}

// The engine's one entry for actions. To the page an export answers the
// path of the file it wrote, so the page can show that very file.
CommandReply dispatch(const Engine& engine, const CommandArgs& args, const Caller& caller) {
  // written is handed to dispatch_action only for a page caller. An agent's call gets nullptr, so
  // `written` stays empty and the agent is always answered null.
  std::filesystem::path written;
  TRY(dispatch_action(engine, args.get<api::Action>("action"), caller.agent, caller.stop,
                      caller.agent ? nullptr : &written));
  // A page action that wrote no file also leaves the path empty and answers null, matching the
  // declared "string | null".
  if (!written.empty()) return nlohmann::json(written.string());
  return nlohmann::json(nullptr);
}

// Rows are in the declaration's order, which the CommandMap follows. Bridge places have their own
// order, so get_assistant (14) comes before mcp_clients (13). Lookups take the first row with a
// given name, so each name must appear only once.
constexpr Command kCommands[] = {
    {"get_snapshot", page_and_bridge(1), {}, "Snapshot", &get_snapshot},
    {"get_board", page_and_bridge(2), kProjectArgs, "Board", &get_board},
    {"get_term", page_and_bridge(3), kTermArgs, "TermDetail", &get_term},
    {"get_optimizer", page_and_bridge(4), kProjectArgs, "OptimizerState", &get_optimizer},
    {"list_markets", page_and_bridge(5), kStoreArgs, "MarketInfo[]", &list_markets},
    {"search_store", page_and_bridge(6), kSearchArgs, "AppSummary[]", &search_store},
    {"console_apps", page_and_bridge(7), kStoreArgs, "ConsoleApp[]", &console_apps},
    {"console_accounts", page_and_bridge(8), {}, "ConsoleAccount[]", &console_accounts},
    {"ai_status", page_and_bridge(9), {}, "AiProviderStatus[]", &ai_status},
    {"popularity_status",
     page_and_bridge(10),
     {},
     "PopularityProviderStatus[]",
     &popularity_status},
    {"next_version", page_and_bridge(11), kProjectArgs, "NextVersion", &next_version},
    {"list_alerts", page_and_bridge(12), {}, "RankAlert[]", &list_alerts},
    {"get_assistant", page_and_bridge(14), kAssistantArgs, "AssistantThread", &get_assistant},
    {"import_preview", page_and_bridge(16), kImportArgs, "ImportPreview", &import_preview},
    {"mcp_clients", page_and_bridge(13), {}, "McpClientStatus[]", &mcp_clients},
    {"update_status", page_and_bridge(15), {}, "UpdateStatus", &update_status},
    {"export_data", page_and_bridge(17), kExportArgs, "ExportFile", &export_data},
    {"get_analytics", kPageOnly, kAnalyticsArgs, "StoreAnalytics", &get_analytics},
    {"alert_channels", kPageOnly, {}, "AlertChannels", &alert_channels},
    {"get_creative", kPageOnly, kProjectArgs, "CreativeDraft", &get_creative},
    {"check_estimate", kPageOnly, kCheckEstimateArgs, "CheckEstimate", &check_estimate},
    {"localize_estimate", kPageOnly, kLocalizeEstimateArgs, "LocalizeEstimate", &localize_estimate},
    {"dispatch", page_and_bridge(18), kDispatchArgs, "string | null", &dispatch},
    host_command("app_info"),
    host_command("reveal_path", kPathArgs),
    host_command("open_external", kLinkArgs),
    host_command("pick_import_file"),
    host_command("run_ai_setup", kAiSetupArgs),
    host_command("capture_window"),
    host_command("read_asc_key", kPathArgs),
    host_command("find_asc_keys"),
};
// Every row that is not a host command must carry its handler, or the table does not compile.
static_assert(std::ranges::all_of(kCommands, [](const Command& c) { return c.host || c.call; }),
              "an engine command without its operation");

// Counts the rows the bridge serves; with the table above that is 18, for places 1 to 18.
constexpr std::size_t kBridgeMethodCount = std::ranges::count_if(
    kCommands, [](const Command& c) { return c.transports.bridge_place > 0; });

// The bridge's method names by place; every place from 1 to the count is
// taken by exactly one command.
constexpr std::array<std::string_view, kBridgeMethodCount> kBridgeMethodNames = [] {
  // Slots start as empty views. Each bridge row writes its name at place − 1, so get_snapshot's
  // place 1 fills slot 0.
  std::array<std::string_view, kBridgeMethodCount> names{};
  for (const Command& command : kCommands) {
    if (command.transports.bridge_place > 0)
      names[command.transports.bridge_place - 1] = command.name;
  }
  return names;
}();
// With 18 rows and two of them sharing a place, only 17 slots are filled. The one left empty fails
// this check.
static_assert(std::ranges::none_of(kBridgeMethodNames, &std::string_view::empty),
              "two bridge methods share a place, or a place is past the count");

const Command* find_by_name(std::string_view name, bool (*serves)(const Command&)) {
  // A linear search comparing names byte for byte. It gives null both when no row has the name and
  // when the row is not served by the asking transport.
  const auto found = std::ranges::find(kCommands, name, &Command::name);
  return found == std::end(kCommands) || !serves(*found) ? nullptr : &*found;
}

}  // namespace

std::span<const Command> command_table() {
  return kCommands;
}

const Command* find_page_command(std::string_view name) {
  // Every row in the table has page set, host commands included, so the page finds those too and
  // the shell answers them.
  return find_by_name(name, [](const Command& c) { return c.transports.page; });
}

const Command* find_bridge_command(std::string_view name) {
  // Host and page-only rows have bridge_place 0, so a bridge method with one of their names gives
  // null.
  return find_by_name(name, [](const Command& c) { return c.transports.bridge_place > 0; });
}

std::span<const std::string_view> bridge_method_names() {
  return kBridgeMethodNames;
}

CommandReply run_command(const Engine& engine, const Command& command, const CommandArgs& args,
                         const Caller& caller) {
  // A missing or wrongly typed required argument means the transport went wrong, not the caller,
  // so the error is Internal rather than invalid_input. For example: "\"get_term\" was called
  // without its arguments".
  if (!args.complete(command.args)) {
    return std::unexpected(ApiError(
        ErrorCode::Internal, fmt::format("\"{}\" was called without its arguments", command.name)));
  }
  return command.call(engine, args, caller);
}

}  // namespace engine::commands
