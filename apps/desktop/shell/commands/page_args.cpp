/*
 * Reads a page command's arguments from the call's JSON object into CommandArgs. read_page_args
 * looks up each spec's name with arg_value, and read_arg dispatches on the spec's kind to a typed
 * reader. value_of then stores the result in ArgValue at the alternative whose index is the kind's
 * number. Every failure is an ApiError built by arg_error, so each message starts with the quoted
 * argument name. Optional arguments are handled in a first pass and required ones in a second, and
 * the first error ends the read.
 */
#include "shell/commands/page_args.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"
#include "quor-core/try.h"

namespace vantorium_desktop_lib {
namespace {

using engine::ApiError;
using engine::commands::ArgKind;
using engine::commands::ArgSpec;
using engine::commands::ArgType;
using engine::commands::ArgValue;

// Either the value read or the error that read_page_args returns unchanged.
template <typename T>
using ArgRead = std::expected<T, ApiError>;

// The quoted name followed by the tail: name "path" and tail " is required" give "\"path\" is
// required".
ApiError arg_error(std::string_view name, std::string_view tail) {
  return ApiError::invalid_input(fmt::format("\"{}\"{}", name, tail));
}

ApiError required(std::string_view name) {
  return arg_error(name, " is required");
}

// The reader's message is kept verbatim after a colon and a space, e.g. "\"count\": " followed by
// the reader's text.
ApiError wrong_kind(std::string_view name, std::string_view reader_text) {
  return arg_error(name, fmt::format(": {}", reader_text));
}

// A value of type T; the reader's own text when it is of another kind.
template <typename T>
ArgRead<T> typed(std::string_view name, const nlohmann::json& value) {
  // The JSON reader's own error message becomes the tail, so the page sees why the value did not
  // fit T.
  auto read = quor_core::json::read_parsed<T>(value);
  if (!read) return std::unexpected(wrong_kind(name, read.error().message()));
  return *std::move(read);
}

// A value named by an object's key carries nothing: an empty object under
// the key is refused as any other value but null.
template <typename T>
ArgRead<T> enumeration(std::string_view name, const nlohmann::json& value) {
  T named = TRY(typed<T>(name, value));
  // Runs only after a successful read. An object whose first value is itself an object is refused,
  // so only the plain name or a name keyed to null gets through.
  if (value.is_object() && value.begin()->is_object()) {
    return std::unexpected(wrong_kind(name, "invalid type: map, expected unit"));
  }
  return named;
}

// The action reader's error is already text, so it is used directly as the message tail.
ArgRead<engine::api::Action> read_action_arg(std::string_view name, const nlohmann::json& value) {
  auto read = engine::api::read_action(value);
  if (!read) return std::unexpected(wrong_kind(name, read.error()));
  return *std::move(read);
}

template <ArgKind K>
ArgRead<ArgValue> value_of(ArgRead<ArgType<K>> read) {
  if (!read) return std::unexpected(std::move(read).error());
  // The variant alternative is chosen by the enum's numeric value, so ArgKind's order and
  // ArgValue's alternatives must stay aligned; reordering either puts values in the wrong slot.
  return ArgValue(std::in_place_index<static_cast<std::size_t>(K)>, *std::move(read));
}

// `value` (not null) as an argument of `spec`'s kind.
ArgRead<ArgValue> read_arg(const ArgSpec& spec, const nlohmann::json& value) {
  const std::string_view name = spec.name;
  switch (spec.kind) {
    case ArgKind::Text:
      return value_of<ArgKind::Text>(typed<std::string>(name, value));
    case ArgKind::TextList:
      return value_of<ArgKind::TextList>(typed<std::vector<std::string>>(name, value));
    case ArgKind::Store:
      return value_of<ArgKind::Store>(enumeration<quor_core::Store>(name, value));
    case ArgKind::AssistantScope:
      return value_of<ArgKind::AssistantScope>(enumeration<quor_core::AssistantScope>(name, value));
    case ArgKind::ImportFormat:
      return value_of<ArgKind::ImportFormat>(enumeration<quor_core::ImportFormat>(name, value));
    case ArgKind::ExportFormat:
      return value_of<ArgKind::ExportFormat>(enumeration<engine::api::ExportFormat>(name, value));
    case ArgKind::LocalizeScope:
      return value_of<ArgKind::LocalizeScope>(enumeration<engine::api::LocalizeScope>(name, value));
    case ArgKind::AiProvider:
      return value_of<ArgKind::AiProvider>(enumeration<quor_core::AiProviderId>(name, value));
    case ArgKind::AiSetupStep:
      return value_of<ArgKind::AiSetupStep>(enumeration<engine::api::AiSetupStepId>(name, value));
    case ArgKind::Action:
      return value_of<ArgKind::Action>(read_action_arg(name, value));
    case ArgKind::Flag:
      return value_of<ArgKind::Flag>(typed<bool>(name, value));
    case ArgKind::Count:
      return value_of<ArgKind::Count>(typed<std::uint32_t>(name, value));
  }
  // Reached only when spec.kind holds a value outside the listed enumerators, because every case
  // returns.
  return std::unexpected(ApiError(engine::ErrorCode::Internal, "unknown argument kind"));
}

const nlohmann::json& arg_value(const nlohmann::json& call_args, std::string_view name) {
  // A default nlohmann::json is null. It is static because the function returns a reference, which
  // must outlive the call.
  static const nlohmann::json kAbsent;
  // A non-object call_args makes every argument read as absent, so any required spec then fails
  // with "is required".
  if (!call_args.is_object()) return kAbsent;
  const auto found = call_args.find(name);
  return found == call_args.end() ? kAbsent : *found;
}

}  // namespace

std::expected<engine::commands::CommandArgs, ApiError> read_page_args(
    std::span<const ArgSpec> specs, const nlohmann::json& call_args) {
  engine::commands::CommandArgs args;
  // Two passes over specs. With required "a" missing and optional "b" malformed, the error names
  // "b" and not "a", because optional values are read first.
  for (const bool optional : {true, false}) {
    for (const ArgSpec& spec : specs) {
      if (spec.optional != optional) continue;
      const nlohmann::json& value = arg_value(call_args, spec.name);
      if (value.is_null()) {
        if (!optional) return std::unexpected(required(spec.name));
        continue;
      }
      // The inner TRY returns a bad value's error; the outer one returns a failure from
      // CommandArgs::add, such as a text check.
      TRY(args.add(spec, TRY(read_arg(spec, value))));
    }
  }
  return args;
}

}  // namespace vantorium_desktop_lib
