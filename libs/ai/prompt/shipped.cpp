#include "ai/prompt/shipped.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace ai::prompt {
namespace data {
extern const std::string_view kShippedTemplates;
}

std::shared_ptr<const PromptPack> shipped_prompt_pack() {
  // The file is part of the build and its tests parse it, so a parse error
  // here cannot reach a user.
  static const auto pack = [] {
    std::map<std::string, std::string, std::less<>> templates;
    const auto parsed = nlohmann::json::parse(data::kShippedTemplates);
    for (const auto& [key, value] : parsed.items()) {
      templates.emplace(key, value.get<std::string>());
    }
    return std::make_shared<const PromptPack>(std::move(templates));
  }();
  return pack;
}

}  // namespace ai::prompt
