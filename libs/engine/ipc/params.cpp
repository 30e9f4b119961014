/*
 * Reads named members of a request's params object. read_param goes through the JSON record reader
 * for the given type. action_param goes through the action reader. Both look up the member with
 * member_or_null, so a missing member or non-object params read as null and the reader reports the
 * error. Each failure is wrapped as invalid_input that names the param.
 */
#include "engine/ipc/params.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/action_reader.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"

namespace engine::ipc {
namespace {

const nlohmann::json& member_or_null(const nlohmann::json& params, std::string_view name) {
  // A static null, so the reference returned for a missing member stays valid after the call.
  static const nlohmann::json kNull;
  if (!params.is_object()) return kNull;
  auto it = params.find(name);
  return it == params.end() ? kNull : *it;
}

ApiError param_error(std::string_view name, std::string_view message) {
  return ApiError::invalid_input(fmt::format("param \"{}\": {}", name, message));
}

}  // namespace

template <typename T>
std::expected<T, ApiError> read_param(const nlohmann::json& params, std::string_view name) {
  auto value = quor_core::json::read_parsed<T>(member_or_null(params, name));
  if (!value) return std::unexpected(param_error(name, value.error().message()));
  return *std::move(value);
}

// Only these five types are instantiated here; any other type fails to link.
template std::expected<std::string, ApiError> read_param(const nlohmann::json&, std::string_view);
template std::expected<quor_core::Store, ApiError> read_param(const nlohmann::json&,
                                                              std::string_view);
template std::expected<quor_core::AssistantScope, ApiError> read_param(const nlohmann::json&,
                                                                       std::string_view);
template std::expected<quor_core::ImportFormat, ApiError> read_param(const nlohmann::json&,
                                                                     std::string_view);
template std::expected<api::ExportFormat, ApiError> read_param(const nlohmann::json&,
                                                               std::string_view);

std::expected<api::Action, ApiError> action_param(const nlohmann::json& params) {
  // The action is read from the "action" member, and the reader's own message is kept after the
  // param name.
  auto action = api::read_action(member_or_null(params, "action"));
  if (!action) return std::unexpected(param_error("action", action.error()));
  return *std::move(action);
}

}  // namespace engine::ipc
