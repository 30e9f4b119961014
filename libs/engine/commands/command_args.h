#pragma once

// The arguments of the engine's commands, as a transport hands them over.
// Each transport (the bridge's methods, the desktop's page commands)
// decodes the arguments of a call its own way, with its own words for a
// value of the wrong kind, and adds what it decoded here, where each text
// passes its check (TextCheck) whichever transport sent it; the command
// then takes each value by name.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/api/action.h"
#include "engine/api/action_enums.h"
#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine::commands {

// What an argument holds. ArgKind names the alternatives in this order.
using ArgValue =
    std::variant<std::string, quor_core::Store, quor_core::AssistantScope, quor_core::ImportFormat,
                 api::ExportFormat, api::LocalizeScope, api::Action, bool, std::uint32_t,
                 std::vector<std::string>, quor_core::AiProviderId, api::AiSetupStepId>;

enum class ArgKind : std::uint8_t {
  Text,
  Store,
  AssistantScope,
  ImportFormat,
  ExportFormat,
  LocalizeScope,
  Action,
  Flag,
  Count,
  TextList,
  AiProvider,
  AiSetupStep,
};
static_assert(std::variant_size_v<ArgValue> == static_cast<std::size_t>(ArgKind::AiSetupStep) + 1);

// Whether an argument of `kind` names a value of an enumeration: a name,
// or an object whose one key is the name.
bool is_enumeration(ArgKind kind);

// The C++ type of an argument of kind K.
template <ArgKind K>
using ArgType = std::variant_alternative_t<static_cast<std::size_t>(K), ArgValue>;

// How a text (a Text argument, or each text of a TextList) is checked when
// it is added, for the page and the bridge alike.
enum class TextCheck : std::uint8_t {
  AsSent,   // any string, untouched, of at most `limit` bytes when given
  Trimmed,  // trimmed of white space, not empty, at most `limit` characters
  Id,       // Trimmed, then only ASCII letters, digits, '-', '.' and '_'
  Country,  // Trimmed, then two ASCII letters, lower-cased
};

// One argument of a command.
struct ArgSpec {
  std::string_view name;  // the camelCase key of the call's argument object
  ArgKind kind;
  std::string_view type;  // its type in the API declaration text
  bool optional = false;  // a transport may leave it out
  TextCheck check = TextCheck::AsSent;
  // Characters, for every check but AsSent; for AsSent, when not 0, bytes.
  std::uint32_t limit = 0;
};

class CommandArgs {
 public:
  // Adds the value a transport decoded for `spec` after its check: a text
  // is trimmed of white space and must then not be empty ("\"name\" is
  // required"), be at most `limit` characters ("\"name\" is longer than N
  // characters"), hold only an id's characters ("\"name\" is not a valid
  // id") or be two letters, lower-cased ("\"name\" must be a two-letter
  // country code"); an AsSent text is kept as sent, within `limit` bytes
  // ("\"name\" is too large"). Every failure is invalid_input.
  std::expected<void, ApiError> add(const ArgSpec& spec, ArgValue value);

  // Sets a value unchecked (tests build arguments this way). `name` is an
  // ArgSpec's, which lives as long as the program.
  void set(std::string_view name, ArgValue value);

  // The value read for `name`, or null when none was (an optional argument
  // not given).
  template <typename T>
  const T* find(std::string_view name) const {
    for (const auto& [key, value] : values_) {
      if (key == name) return std::get_if<T>(&value);
    }
    return nullptr;
  }

  // The value of a required argument; run_command has checked that the
  // transport read every one.
  template <typename T>
  const T& get(std::string_view name) const {
    return *find<T>(name);
  }
  const std::string& text(std::string_view name) const { return get<std::string>(name); }

  // True when every required argument of `specs` was read, each as a value
  // of its declared kind.
  bool complete(std::span<const ArgSpec> specs) const;

 private:
  std::vector<std::pair<std::string_view, ArgValue>> values_;
};

}  // namespace engine::commands
