#include "engine/ipc/command_methods.h"

#include <fmt/format.h>

#include <array>

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/action_reader.h"
#include "engine/dispatch.h"
#include "engine/dispatch_frame.h"
#include "engine/ipc/params.h"
#include "engine/ipc/wait_idle.h"
#include "engine/store_search.h"
#include "engine/views/board.h"
#include "engine/views/markets.h"
#include "engine/views/rank_alerts.h"
#include "engine/views/snapshot.h"
#include "engine/views/term.h"
#include "quor-core/app_summary.h"
#include "quor-core/try.h"

namespace engine::ipc {
namespace {

using MethodResult = std::expected<nlohmann::json, ApiError>;
using Runner = MethodResult (*)(const Engine&, const nlohmann::json& params, std::stop_token stop);

// Reads one parameter as T, keeping only a failure.
using ParamCheck = std::expected<void, ApiError> (*)(const nlohmann::json& params,
                                                     std::string_view name);

template <typename T>
std::expected<void, ApiError> check_param(const nlohmann::json& params, std::string_view name) {
  TRY(read_param<T>(params, name));
  return {};
}

struct Param {
  ParamCheck check = nullptr;  // null: no parameter
  std::string_view name;
};

template <typename T>
constexpr Param param(std::string_view name) {
  return {&check_param<T>, name};
}

constexpr auto text = param<std::string>;

struct CommandMethod {
  std::string_view name;
  // Null while the engine operation behind the method is still to come: the
  // method then checks its parameters, in reading order, and answers
  // "unsupported".
  Runner run = nullptr;
  std::array<Param, 3> pending_params{};
};

// The engine's one entry for actions, as for the desktop's dispatch command;
// the action came from an agent.
MethodResult run_action(const Engine& engine, api::Action action, std::stop_token stop) {
  TRY(dispatch_action(engine, std::move(action), /*from_agent=*/true, stop));
  return nlohmann::json(nullptr);
}

MethodResult get_snapshot(const Engine& engine, const nlohmann::json&, std::stop_token) {
  return views::to_value(TRY(views::get_snapshot(engine)));
}

MethodResult get_board(const Engine& engine, const nlohmann::json& params, std::stop_token) {
  const auto project_id = TRY(read_param<std::string>(params, "projectId"));
  return views::to_value(TRY(views::get_board(engine, project_id)));
}

MethodResult get_term(const Engine& engine, const nlohmann::json& params, std::stop_token) {
  const auto project_id = TRY(read_param<std::string>(params, "projectId"));
  const auto keyword_id = TRY(read_param<std::string>(params, "keywordId"));
  const auto market = TRY(read_param<std::string>(params, "market"));
  return views::to_value(TRY(views::get_term(engine, project_id, keyword_id, market)));
}

MethodResult list_markets(const Engine&, const nlohmann::json& params, std::stop_token) {
  const auto store = TRY(read_param<quor_core::Store>(params, "store"));
  return views::markets_to_value(views::list_markets(store));
}

MethodResult search_store(const Engine& engine, const nlohmann::json& params,
                          std::stop_token stop) {
  const auto store = TRY(read_param<quor_core::Store>(params, "store"));
  const auto term = TRY(read_param<std::string>(params, "term"));
  const auto country = TRY(read_param<std::string>(params, "country"));
  const auto apps = TRY(engine::search_store(engine, store, term, country, stop));
  nlohmann::json cards = nlohmann::json::array();
  for (const quor_core::AppSummary& app : apps) {
    cards.push_back(quor_core::app_summary_command_json(app));
  }
  return cards;
}

MethodResult list_alerts(const Engine& engine, const nlohmann::json&, std::stop_token) {
  return views::rank_alerts_to_value(TRY(views::collect_rank_alerts(engine)));
}

MethodResult update_status(const Engine& engine, const nlohmann::json&, std::stop_token) {
  return to_json(engine.host().update_status());
}

MethodResult dispatch(const Engine& engine, const nlohmann::json& params, std::stop_token stop) {
  return run_action(engine, TRY(action_param(params)), stop);
}

constexpr CommandMethod kCommandMethods[] = {
    {"get_snapshot", &get_snapshot},
    {"get_board", &get_board},
    {"get_term", &get_term},
    {"get_optimizer", nullptr, {text("projectId")}},
    {"list_markets", &list_markets},
    {"search_store", &search_store},
    {"console_apps", nullptr, {param<quor_core::Store>("store")}},
    {"console_accounts"},
    {"ai_status"},
    {"popularity_status"},
    {"next_version", nullptr, {text("projectId")}},
    {"list_alerts", &list_alerts},
    {"mcp_clients"},
    {"get_assistant", nullptr, {param<api::AssistantScope>("scope"), text("projectId")}},
    {"update_status", &update_status},
    {"import_preview",
     nullptr,
     {param<api::ImportFormat>("format"), text("fileName"), text("content")}},
    {"export_data", nullptr, {param<api::ExportFormat>("format"), text("projectId"), text("what")}},
    {"dispatch", &dispatch},
};

constexpr auto kCommandMethodNames = [] {
  std::array<std::string_view, std::size(kCommandMethods)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCommandMethods[i].name;
  return names;
}();

MethodResult run_pending(const CommandMethod& method, const nlohmann::json& params) {
  for (const Param& param : method.pending_params) {
    if (param.check) TRY(param.check(params, param.name));
  }
  return std::unexpected(unsupported_action(method.name));
}

// A method named by an action's tag: the params object holds the action's
// fields (a "type" member among them is ignored: the name is the tag).
MethodResult run_action_method(const Engine& engine, std::string_view tag,
                               const nlohmann::json& params, std::stop_token stop) {
  if (!params.is_null() && !params.is_object()) {
    return std::unexpected(ApiError::invalid_input("params must be an object"));
  }
  auto action = api::read_action_fields(tag, params.is_null() ? nlohmann::json::object() : params);
  if (!action) {
    return std::unexpected(ApiError::invalid_input(fmt::format("{}: {}", tag, action.error())));
  }
  return run_action(engine, *std::move(action), stop);
}

}  // namespace

std::span<const std::string_view> command_method_names() {
  return kCommandMethodNames;
}

std::expected<nlohmann::json, ApiError> run_bridge_method(const Engine& engine,
                                                          std::string_view method,
                                                          const nlohmann::json& params,
                                                          std::stop_token stop) {
  for (const CommandMethod& command : kCommandMethods) {
    if (command.name != method) continue;
    if (!command.run) return run_pending(command, params);
    return command.run(engine, params, stop);
  }
  if (method == "wait") return wait_idle(engine, params, stop);
  if (method.find('.') != std::string_view::npos) {
    return run_action_method(engine, method, params, stop);
  }
  return std::unexpected(
      ApiError(ErrorCode::NotFound, fmt::format("unknown method \"{}\"", method)));
}

}  // namespace engine::ipc
