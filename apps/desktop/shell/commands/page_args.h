#pragma once

// The page commands' argument readers. Each takes the value the call's
// argument object holds under one name (null when the key is absent) and
// answers invalid_input with a message that names the argument:
// "\"name\" is required", "\"name\" is longer than N characters",
// "\"name\" is not a valid id", "\"name\" must be a two-letter country
// code", or "\"name\": " and the JSON reader's text for a value of the
// wrong kind.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/action.h"
#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace vantorium_desktop_lib {

template <typename T>
using ArgRead = std::expected<T, engine::ApiError>;

// The value of `name` in the call's arguments; null when absent.
const nlohmann::json& arg_value(const nlohmann::json& call_args, std::string_view name);

// A required string, as sent.
ArgRead<std::string> string_arg(std::string_view name, const nlohmann::json& value);

// A required string, trimmed of Unicode white space, non-empty and at most
// `limit` characters (Unicode scalar values).
ArgRead<std::string> text_arg(std::string_view name, const nlohmann::json& value,
                              std::size_t limit);

// text_arg with the limit 64, then only ASCII letters, digits, '-', '.' and
// '_'. Turning it into a number is the engine's step.
ArgRead<std::string> id_arg(std::string_view name, const nlohmann::json& value);

// text_arg with the limit 2, then exactly two ASCII letters; lower-cased.
ArgRead<std::string> country_arg(std::string_view name, const nlohmann::json& value);

// An optional flag: null is not given.
ArgRead<std::optional<bool>> flag_arg(std::string_view name, const nlohmann::json& value);

// An optional list of country codes, each read by country_arg under `name`.
ArgRead<std::optional<std::vector<std::string>>> country_list_arg(std::string_view name,
                                                                  const nlohmann::json& value);

// The store: "apple" or "google", or an object whose one key names it and
// whose value is null.
ArgRead<quor_core::Store> store_arg(const nlohmann::json& value);

// The page's action object, read as the bridge reads it.
ArgRead<engine::api::Action> action_arg(const nlohmann::json& value);

}  // namespace vantorium_desktop_lib
