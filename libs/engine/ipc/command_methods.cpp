#include "engine/ipc/command_methods.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/action_reader.h"
#include "engine/dispatch_frame.h"
#include "engine/ipc/params.h"
#include "quor-core/try.h"

namespace engine::ipc {
namespace {

using MethodResult = std::expected<nlohmann::json, ApiError>;
using Runner = MethodResult (*)(const BridgeContext&, const nlohmann::json& params,
                                std::stop_token stop);

enum class ParamKind : std::uint8_t { Text, Store, Scope, ImportFormat, ExportFormat };

struct Param {
  ParamKind kind = ParamKind::Text;
  std::string_view name;  // empty: no parameter
};

struct CommandMethod {
  std::string_view name;
  // Null while the engine operation behind the method is still to come: the
  // method then checks its parameters, in reading order, and answers
  // "unsupported".
  Runner run = nullptr;
  std::array<Param, 3> pending_params{};
};

MethodResult run_action(const BridgeContext& bridge, api::Action action, std::stop_token stop) {
  if (!bridge.dispatch_action) {
    return std::unexpected(unsupported_action(api::action_tag(action)));
  }
  TRY(bridge.dispatch_action(std::move(action), stop));
  return nlohmann::json(nullptr);
}

MethodResult update_status(const BridgeContext& bridge, const nlohmann::json&, std::stop_token) {
  return to_json(bridge.engine->host().update_status());
}

MethodResult dispatch(const BridgeContext& bridge, const nlohmann::json& params,
                      std::stop_token stop) {
  return run_action(bridge, TRY(action_param(params)), stop);
}

constexpr Param text(std::string_view name) {
  return {ParamKind::Text, name};
}

constexpr CommandMethod kCommandMethods[] = {
    {"get_snapshot"},
    {"get_board", nullptr, {text("projectId")}},
    {"get_term", nullptr, {text("projectId"), text("keywordId"), text("market")}},
    {"get_optimizer", nullptr, {text("projectId")}},
    {"list_markets", nullptr, {Param{ParamKind::Store, "store"}}},
    {"search_store", nullptr, {Param{ParamKind::Store, "store"}, text("term"), text("country")}},
    {"console_apps", nullptr, {Param{ParamKind::Store, "store"}}},
    {"console_accounts"},
    {"ai_status"},
    {"popularity_status"},
    {"next_version", nullptr, {text("projectId")}},
    {"list_alerts"},
    {"mcp_clients"},
    {"get_assistant", nullptr, {Param{ParamKind::Scope, "scope"}, text("projectId")}},
    {"update_status", &update_status},
    {"import_preview",
     nullptr,
     {Param{ParamKind::ImportFormat, "format"}, text("fileName"), text("content")}},
    {"export_data",
     nullptr,
     {Param{ParamKind::ExportFormat, "format"}, text("projectId"), text("what")}},
    {"dispatch", &dispatch},
};

constexpr auto kCommandMethodNames = [] {
  std::array<std::string_view, std::size(kCommandMethods)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kCommandMethods[i].name;
  return names;
}();

std::expected<void, ApiError> check_param(const nlohmann::json& params, const Param& param) {
  switch (param.kind) {
    case ParamKind::Text:
      TRY(read_param<std::string>(params, param.name));
      break;
    case ParamKind::Store:
      TRY(read_param<quor_core::Store>(params, param.name));
      break;
    case ParamKind::Scope:
      TRY(read_param<api::AssistantScope>(params, param.name));
      break;
    case ParamKind::ImportFormat:
      TRY(read_param<api::ImportFormat>(params, param.name));
      break;
    case ParamKind::ExportFormat:
      TRY(read_param<api::ExportFormat>(params, param.name));
      break;
  }
  return {};
}

MethodResult run_pending(const CommandMethod& method, const nlohmann::json& params) {
  for (const Param& param : method.pending_params) {
    if (!param.name.empty()) TRY(check_param(params, param));
  }
  return std::unexpected(unsupported_action(method.name));
}

// A method named by an action's tag: the params object holds the action's
// fields (a "type" member among them is ignored: the name is the tag).
MethodResult run_action_method(const BridgeContext& bridge, std::string_view tag,
                               const nlohmann::json& params, std::stop_token stop) {
  if (!params.is_null() && !params.is_object()) {
    return std::unexpected(ApiError::invalid_input("params must be an object"));
  }
  auto action = api::read_action_fields(tag, params.is_null() ? nlohmann::json::object() : params);
  if (!action) {
    return std::unexpected(ApiError::invalid_input(fmt::format("{}: {}", tag, action.error())));
  }
  return run_action(bridge, *std::move(action), stop);
}

}  // namespace

std::span<const std::string_view> command_method_names() {
  return kCommandMethodNames;
}

std::expected<nlohmann::json, ApiError> run_bridge_method(const BridgeContext& bridge,
                                                          std::string_view method,
                                                          const nlohmann::json& params,
                                                          std::stop_token stop) {
  for (const CommandMethod& command : kCommandMethods) {
    if (command.name != method) continue;
    if (!command.run) return run_pending(command, params);
    return command.run(bridge, params, stop);
  }
  // Waiting for an idle job queue arrives with the job pump.
  if (method == "wait") return std::unexpected(unsupported_action(method));
  if (method.find('.') != std::string_view::npos) {
    return run_action_method(bridge, method, params, stop);
  }
  return std::unexpected(ApiError("not_found", fmt::format("unknown method \"{}\"", method)));
}

}  // namespace engine::ipc
