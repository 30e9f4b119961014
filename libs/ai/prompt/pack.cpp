/*
 * Looks up and fills the named templates. render scans a template for {name} placeholders and
 * substitutes values from the ordered variable list. system_prompt renders the app and brief
 * pieces first, then places them into the skeleton template along with the store's name and rules,
 * the role text and the ground rules.
 */
#include "ai/prompt/pack.h"

#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"

namespace ai::prompt {
namespace {

// Briefs longer than this are cut so one verbose project cannot crowd out
// the task's own instructions.
constexpr std::size_t kBriefMaxChars = 4000;

// Placeholder names are one or more lower-case ASCII letters and underscores; a brace pair around
// anything else, such as "{Name}" or "{}", stays literal.
bool is_placeholder_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!(c == '_' || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// This is a linear search in insertion order, so the first pair with a name wins over later
// duplicates.
const std::string* find_variable(const Variables& variables, std::string_view name) {
  for (const auto& [key, value] : variables) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace

std::string_view PromptPack::text(std::string_view key) const {
  auto it = templates_.find(key);
  return it == templates_.end() ? std::string_view{} : std::string_view{it->second};
}

std::string PromptPack::render(std::string_view key, const Variables& variables) const {
  std::string_view tpl = text(key);
  std::string out;
  out.reserve(tpl.size() + 64);
  std::size_t pos = 0;
  while (pos < tpl.size()) {
    std::size_t open = tpl.find('{', pos);
    if (open == std::string_view::npos) break;
    out.append(tpl.substr(pos, open - pos));
    std::size_t close = tpl.find('}', open + 1);
    // An open brace without a closing one falls through and stays as text.
    if (close != std::string_view::npos) {
      std::string_view name = tpl.substr(open + 1, close - open - 1);
      if (is_placeholder_name(name)) {
        if (const std::string* value = find_variable(variables, name)) {
          out.append(*value);
          pos = close + 1;
          continue;
        }
      }
    }
    // Not a placeholder: keep the brace and rescan right after it, so a
    // later brace inside the would-be name can still open one.
    out.push_back('{');
    // For "{x{name}}" with name=App, "x{name" is not a name, so "{" is kept. Scanning resumes at
    // "x", {name} is filled and the last "}" is copied, giving "{xApp}".
    pos = open + 1;
  }
  if (pos < tpl.size()) out.append(tpl.substr(pos));
  return out;
}

std::string PromptPack::system_prompt(const PromptContext& context,
                                      std::string_view role_key) const {
  std::string app;
  // Without an app name, the {app} slot is still filled, with "", rather than left as a literal
  // brace.
  if (context.app_name) app = render("system.app", {{"name", *context.app_name}});
  std::string brief;
  if (context.brief) {
    std::string_view trimmed = quor_core::utf8::trim_white_space(*context.brief);
    if (!trimmed.empty()) {
      // A blank brief also leaves {brief} empty; a long one is cut by first_chars to
      // kBriefMaxChars before rendering.
      brief =
          render("system.brief", {{"brief", std::string(first_chars(trimmed, kBriefMaxChars))}});
    }
  }
  const bool apple = context.store == quor_core::Store::Apple;
  // The store picks both the name and the rules text; a role key the pack lacks renders as an
  // empty role.
  return render("system.skeleton",
                {{"store", std::string(text(apple ? "store.apple.name" : "store.google.name"))},
                 {"role", std::string(text(role_key))},
                 {"app", std::move(app)},
                 {"rules", std::string(text(apple ? "store.apple.rules" : "store.google.rules"))},
                 {"ground", std::string(text("system.ground_rules"))},
                 {"brief", std::move(brief)}});
}

// This is a function-local static, initialized once even under concurrent first calls, so the
// returned reference lasts for the whole program.
const std::vector<std::string_view>& required_template_keys() {
  static const std::vector<std::string_view> keys = {
      "assistant.mode.keywords",
      "assistant.mode.optimize",
      "assistant.prompt",
      "assistant.role",
      "assistant.slash.best",
      "assistant.slash.check",
      "assistant.slash.clean",
      "assistant.slash.countries",
      "assistant.slash.focus",
      "assistant.slash.ideas",
      "assistant.slash.new",
      "assistant.slash.similar",
      "copy.current",
      "copy.prompt",
      "copy.role",
      "copy.rule.description.apple",
      "copy.rule.description.google",
      "copy.rule.promotional_text",
      "creative.directions",
      "creative.prompt",
      "creative.role",
      "creative.rule.captions",
      "creative.rule.event.apple",
      "creative.rule.event.google",
      "keywords.listing.description",
      "keywords.listing.prompt",
      "keywords.listing.role",
      "keywords.market.english",
      "keywords.market.local",
      "keywords.niche.prompt",
      "keywords.niche.role",
      "localize.candidates.hint.english",
      "localize.candidates.hint.local",
      "localize.candidates.prompt",
      "localize.candidates.role",
      "localize.keywords.prompt",
      "localize.keywords.role",
      "localize.market_label",
      "localize.translate.prompt",
      "localize.translate.role",
      "localize.write.prompt",
      "localize.write.role",
      "optimizer.compose.prompt",
      "optimizer.compose.role",
      "optimizer.scout.prompt",
      "optimizer.scout.role",
      "store.apple.name",
      "store.apple.rules",
      "store.google.name",
      "store.google.rules",
      "system.app",
      "system.brief",
      "system.ground_rules",
      "system.skeleton",
  };
  return keys;
}

}  // namespace ai::prompt
