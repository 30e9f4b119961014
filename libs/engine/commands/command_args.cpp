/*
 * Validates and holds a command's arguments. add runs each text, or each text of a list, through
 * checked_text before set stores it under the spec's name, replacing any earlier value of that
 * name. complete then confirms that every non-optional spec has a value of its kind.
 */
#include "engine/commands/command_args.h"

#include <fmt/format.h>

#include <algorithm>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace engine::commands {
namespace {

// Messages quote the argument name and append the tail, giving for example "phrase" is required.
ApiError arg_error(std::string_view name, std::string_view tail) {
  return ApiError::invalid_input(fmt::format("\"{}\"{}", name, tail));
}

bool is_id_char(char c) {
  return quor_core::is_ascii_letter(c) || quor_core::is_ascii_digit(c) || c == '-' || c == '.' ||
         c == '_';
}

// A string, trimmed of Unicode white space, non-empty and at most `limit`
// characters (Unicode scalar values).
std::expected<std::string, ApiError> trimmed_text(std::string_view name, const std::string& sent,
                                                  std::size_t limit) {
  const std::string_view text = quor_core::utf8::trim_white_space(sent);
  if (text.empty()) return std::unexpected(arg_error(name, " is required"));
  // The length is counted after trimming and in scalar values, not bytes, so a three-byte
  // character counts once.
  if (quor_core::utf8::count_chars(text) > limit) {
    return std::unexpected(arg_error(name, fmt::format(" is longer than {} characters", limit)));
  }
  return std::string(text);
}

// One text of `spec` after its check. Turning an id into a number is the
// command's step.
std::expected<std::string, ApiError> checked_text(const ArgSpec& spec, std::string sent) {
  if (spec.check == TextCheck::AsSent) {
    // AsSent text is neither trimmed nor checked for emptiness; its limit counts bytes, and 0
    // means no limit.
    if (spec.limit != 0 && sent.size() > spec.limit) {
      return std::unexpected(arg_error(spec.name, " is too large"));
    }
    return sent;
  }
  std::string text = TRY(trimmed_text(spec.name, sent, spec.limit));
  switch (spec.check) {
    // AsSent is listed only to cover every case; it already returned above.
    case TextCheck::AsSent:
    case TextCheck::Trimmed:
      break;
    case TextCheck::Id:
      if (!std::ranges::all_of(text, is_id_char)) {
        return std::unexpected(arg_error(spec.name, " is not a valid id"));
      }
      break;
    case TextCheck::Country:
      // The size counts bytes, so only exactly two ASCII letters pass; the code is lower-cased, so
      // "De" becomes "de".
      if (text.size() != 2 || !std::ranges::all_of(text, quor_core::is_ascii_letter)) {
        return std::unexpected(arg_error(spec.name, " must be a two-letter country code"));
      }
      return quor_core::ascii_lower(text);
  }
  return text;
}

}  // namespace

bool is_enumeration(ArgKind kind) {
  switch (kind) {
    case ArgKind::Store:
    case ArgKind::AssistantScope:
    case ArgKind::ImportFormat:
    case ArgKind::ExportFormat:
    case ArgKind::LocalizeScope:
    case ArgKind::AiProvider:
    case ArgKind::AiSetupStep:
      return true;
    case ArgKind::Text:
    case ArgKind::Action:
    case ArgKind::Flag:
    case ArgKind::Count:
    case ArgKind::TextList:
      break;
  }
  return false;
}

std::expected<void, ApiError> CommandArgs::add(const ArgSpec& spec, ArgValue value) {
  if (auto* text = std::get_if<std::string>(&value)) {
    *text = TRY(checked_text(spec, std::move(*text)));
  } else if (auto* texts = std::get_if<std::vector<std::string>>(&value)) {
    // One failing element fails the whole list, and nothing is stored.
    for (std::string& each : *texts) each = TRY(checked_text(spec, std::move(each)));
  }
  set(spec.name, std::move(value));
  return {};
}

void CommandArgs::set(std::string_view name, ArgValue value) {
  // The linear search keeps names in the order they were first set.
  for (auto& [key, held] : values_) {
    if (key == name) {
      held = std::move(value);
      return;
    }
  }
  values_.emplace_back(name, std::move(value));
}

bool CommandArgs::complete(std::span<const ArgSpec> specs) const {
  return std::ranges::all_of(specs, [this](const ArgSpec& spec) {
    if (spec.optional) return true;
    return std::ranges::any_of(values_, [&](const auto& entry) {
      // The kind is compared with the variant index, so ArgKind's numbering must follow ArgValue's
      // alternatives; a value with the right name but the wrong alternative counts as missing.
      return entry.first == spec.name &&
             entry.second.index() == static_cast<std::size_t>(spec.kind);
    });
  });
}

}  // namespace engine::commands
