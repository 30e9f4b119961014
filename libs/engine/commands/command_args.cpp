#include "engine/commands/command_args.h"

#include <algorithm>

namespace engine::commands {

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

void CommandArgs::set(std::string_view name, ArgValue value) {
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
      return entry.first == spec.name &&
             entry.second.index() == static_cast<std::size_t>(spec.kind);
    });
  });
}

}  // namespace engine::commands
