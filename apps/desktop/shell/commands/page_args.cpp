#include "shell/commands/page_args.h"

#include <fmt/format.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib {
namespace {

using engine::ApiError;

ApiError arg_error(std::string_view name, std::string_view tail) {
  return ApiError::invalid_input(fmt::format("\"{}\"{}", name, tail));
}

ApiError required(std::string_view name) {
  return arg_error(name, " is required");
}

ApiError wrong_kind(std::string_view name, std::string_view reader_text) {
  return arg_error(name, fmt::format(": {}", reader_text));
}

// A value of type T; the reader's own text when it is of another kind.
template <typename T>
ArgRead<T> typed(std::string_view name, const nlohmann::json& value) {
  auto read = quor_core::json::read_parsed<T>(value);
  if (!read) return std::unexpected(wrong_kind(name, read.error().message()));
  return *std::move(read);
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_id_char(char c) {
  return is_ascii_letter(c) || quor_core::is_ascii_digit(c) || c == '-' || c == '.' || c == '_';
}

}  // namespace

const nlohmann::json& arg_value(const nlohmann::json& call_args, std::string_view name) {
  static const nlohmann::json kAbsent;
  if (!call_args.is_object()) return kAbsent;
  const auto found = call_args.find(name);
  return found == call_args.end() ? kAbsent : *found;
}

ArgRead<std::string> string_arg(std::string_view name, const nlohmann::json& value) {
  if (value.is_null()) return std::unexpected(required(name));
  return typed<std::string>(name, value);
}

ArgRead<std::string> text_arg(std::string_view name, const nlohmann::json& value,
                              std::size_t limit) {
  const std::string sent = TRY(string_arg(name, value));
  const std::string_view text = quor_core::utf8::trim_white_space(sent);
  if (text.empty()) return std::unexpected(required(name));
  if (quor_core::utf8::count_chars(text) > limit) {
    return std::unexpected(arg_error(name, fmt::format(" is longer than {} characters", limit)));
  }
  return std::string(text);
}

ArgRead<std::string> id_arg(std::string_view name, const nlohmann::json& value) {
  std::string id = TRY(text_arg(name, value, 64));
  if (!std::ranges::all_of(id, is_id_char)) {
    return std::unexpected(arg_error(name, " is not a valid id"));
  }
  return id;
}

ArgRead<std::string> country_arg(std::string_view name, const nlohmann::json& value) {
  const std::string code = TRY(text_arg(name, value, 2));
  if (code.size() != 2 || !std::ranges::all_of(code, is_ascii_letter)) {
    return std::unexpected(arg_error(name, " must be a two-letter country code"));
  }
  return quor_core::ascii_lower(code);
}

ArgRead<std::optional<bool>> flag_arg(std::string_view name, const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return TRY(typed<bool>(name, value));
}

ArgRead<std::optional<std::vector<std::string>>> country_list_arg(std::string_view name,
                                                                  const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  TRY(typed<std::vector<std::string>>(name, value));
  std::vector<std::string> codes;
  codes.reserve(value.size());
  for (const nlohmann::json& element : value) codes.push_back(TRY(country_arg(name, element)));
  return codes;
}

ArgRead<quor_core::Store> store_arg(const nlohmann::json& value) {
  constexpr std::string_view kName = "store";
  if (value.is_null()) return std::unexpected(required(kName));
  const quor_core::Store store = TRY(typed<quor_core::Store>(kName, value));
  // A store named by an object's key carries nothing: an empty object under
  // the key is refused as any other value but null.
  if (value.is_object() && value.begin()->is_object()) {
    return std::unexpected(wrong_kind(kName, "invalid type: map, expected unit"));
  }
  return store;
}

ArgRead<engine::api::Action> action_arg(const nlohmann::json& value) {
  constexpr std::string_view kName = "action";
  if (value.is_null()) return std::unexpected(required(kName));
  auto action = engine::api::read_action(value);
  if (!action) return std::unexpected(wrong_kind(kName, action.error()));
  return *std::move(action);
}

}  // namespace vantorium_desktop_lib
