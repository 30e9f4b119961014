#include "engine/ipc/params.h"

#include <fmt/format.h>

#include <array>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"

namespace engine::ipc {
namespace {

using commands::ArgValue;

const nlohmann::json& member_or_null(const nlohmann::json& params, std::string_view name) {
  static const nlohmann::json kNull;
  if (!params.is_object()) return kNull;
  auto it = params.find(name);
  return it == params.end() ? kNull : *it;
}

ApiError param_error(std::string_view name, std::string_view message) {
  return ApiError::invalid_input(fmt::format("param \"{}\": {}", name, message));
}

template <typename T>
std::expected<ArgValue, ApiError> read_as(const nlohmann::json& member, std::string_view name) {
  if constexpr (std::is_same_v<T, api::Action>) {
    auto action = api::read_action(member);
    if (!action) return std::unexpected(param_error(name, action.error()));
    return ArgValue(std::in_place_type<T>, *std::move(action));
  } else {
    auto value = quor_core::json::read_parsed<T>(member);
    if (!value) return std::unexpected(param_error(name, value.error().message()));
    return ArgValue(std::in_place_type<T>, *std::move(value));
  }
}

using Reader = std::expected<ArgValue, ApiError> (*)(const nlohmann::json&, std::string_view);

// One reader per kind, in the order of ArgValue's alternatives.
template <std::size_t... I>
constexpr std::array<Reader, sizeof...(I)> readers(std::index_sequence<I...>) {
  return {&read_as<std::variant_alternative_t<I, ArgValue>>...};
}

constexpr auto kReaders = readers(std::make_index_sequence<std::variant_size_v<ArgValue>>());

}  // namespace

std::expected<ArgValue, ApiError> read_param(const nlohmann::json& params,
                                             const commands::ArgSpec& spec) {
  return kReaders[static_cast<std::size_t>(spec.kind)](member_or_null(params, spec.name),
                                                       spec.name);
}

}  // namespace engine::ipc
