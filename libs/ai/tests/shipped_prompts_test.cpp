/*
 * Checks the prompt pack shipped with the program against the keys and variables the code relies
 * on. task_variables lists the variable names passed for each template a task renders. Each test
 * uses the shipped pack and looks for missing text, leftover placeholders, unused variables or
 * missing system prompt sections.
 */
#include "ai/prompt/shipped.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "libs/ai/tests/placeholders.h"

namespace ai::prompt {
namespace {

// The variables each task passes to a template; keys not listed are inserted
// unrendered and must hold no placeholder at all.
const std::map<std::string, std::vector<std::string>>& task_variables() {
  // Keys absent from this table are rendered with no variables, so any slot in them would remain
  // and fail the check.
  static const std::map<std::string, std::vector<std::string>> table = {
      {"assistant.prompt",
       {"mode_note", "markets", "board", "history", "user_message", "max_actions"}},
      {"assistant.slash.focus", {"text", "rest"}},
      {"copy.current", {"description", "promotional_text"}},
      {"copy.prompt", {"locale", "country", "listing", "current", "targets", "rules"}},
      {"copy.rule.description.apple", {"limit"}},
      {"copy.rule.description.google", {"limit", "max_density"}},
      {"copy.rule.promotional_text", {"limit"}},
      {"creative.directions", {"directions"}},
      {"creative.prompt", {"locale", "country", "listing", "targets", "rules", "directions"}},
      {"creative.rule.captions", {"count", "limit"}},
      {"creative.rule.event.apple", {"name_limit", "short_limit", "long_limit"}},
      {"creative.rule.event.google", {"name_limit", "short_limit", "long_limit"}},
      {"keywords.listing.description", {"description"}},
      {"keywords.listing.prompt", {"market", "listing", "description", "existing", "max_ideas"}},
      {"keywords.market.english", {"country"}},
      {"keywords.market.local", {"country", "language"}},
      {"keywords.niche.prompt", {"market", "idea", "tag_max", "tag_label", "min", "max"}},
      {"localize.candidates.prompt",
       {"source_locale", "target_locale", "market", "phrases", "hint"}},
      {"localize.keywords.prompt", {"keywords", "markets"}},
      {"localize.market_label", {"country", "language"}},
      {"localize.write.prompt",
       {"source_locale", "main", "target_locale", "market", "winners", "brand"}},
      {"optimizer.compose.prompt",
       {"locale", "country", "listing", "metrics", "brand", "wanted", "fields"}},
      {"optimizer.scout.prompt", {"locale", "country", "listing", "measured", "max"}},
      {"system.app", {"name"}},
      {"system.brief", {"brief"}},
      {"system.skeleton", {"store", "role", "app", "rules", "ground", "brief"}},
  };
  return table;
}

// Every required key must have non-empty text in the shipped pack.
TEST(ShippedPrompts, HoldsEveryRequiredKey) {
  const auto pack = shipped_prompt_pack();
  for (std::string_view key : required_template_keys()) {
    EXPECT_FALSE(pack->text(key).empty()) << key;
  }
}

TEST(ShippedPrompts, EveryTemplateUsesExactlyTheVariablesItsTaskPasses) {
  const auto pack = shipped_prompt_pack();
  for (std::string_view key_view : required_template_keys()) {
    const std::string key(key_view);
    auto it = task_variables().find(key);
    Variables variables;
    if (it != task_variables().end()) {
      // Each value is the name in angle brackets, so finding it in the output proves the slot was
      // used.
      for (const auto& name : it->second) variables.emplace_back(name, "<" + name + ">");
    }
    const std::string rendered = pack->render(key, variables);
    // has_placeholder catches a slot whose variable was not passed; the loop below catches a
    // passed variable that has no slot.
    EXPECT_FALSE(ai::testing::has_placeholder(rendered)) << key << ": " << rendered;
    for (const auto& [name, marker] : variables) {
      EXPECT_NE(rendered.find(marker), std::string::npos) << key << " never uses " << name;
    }
  }
}

TEST(ShippedPrompts, SystemPromptCarriesRoleRulesAndBrief) {
  const auto pack = shipped_prompt_pack();
  // The role, store rules and ground rules must appear word for word, and the app name must appear
  // in double quotes.
  const std::string prompt = pack->system_prompt(
      {"Notes", "For students.", quor_core::Store::Apple}, "keywords.listing.role");
  for (std::string_view key : {"keywords.listing.role", "store.apple.rules", "system.ground_rules"})
    EXPECT_NE(prompt.find(pack->text(key)), std::string::npos) << key;
  EXPECT_NE(prompt.find("\"Notes\""), std::string::npos);
  EXPECT_NE(prompt.find("For students."), std::string::npos);
}

}  // namespace
}  // namespace ai::prompt
