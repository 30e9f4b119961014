#include "ai/redact.h"

#include <re2/re2.h>

#include <array>
#include <optional>
#include <string>

#include "ai/text_cut.h"
#include "quor-core/text/utf8.h"

namespace ai {
namespace {

constexpr std::size_t kMaxChars = 800;

// RE2's \s is ASCII only; secrets are delimited by any Unicode white space.
#define AI_WHITE_SPACE \
  R"(\t\n\x0B\f\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})"

struct Rule {
  const char* pattern;
  const char* replacement;
};

// Applied in this order, each to the output of the one before: the
// Anthropic prefix must go before the shorter OpenAI one it starts with.
constexpr std::array<Rule, 5> kRules = {{
    {R"(sk-ant-[A-Za-z0-9_\-]{8,})", "[redacted]"},
    {R"(sk-[A-Za-z0-9_\-]{16,})", "[redacted]"},
    {R"((?i)(bearer[)" AI_WHITE_SPACE R"(]+)[A-Za-z0-9._~+/=\-]{8,})", "\\1[redacted]"},
    // "eyJ" is how the Base64url form of `{"` begins: every JWT header.
    {R"(eyJ[A-Za-z0-9_\-]{5,}\.[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})", "[redacted]"},
    {R"((?i)((?:api[_\-]?key|x-api-key|access[_\-]?token|refresh[_\-]?token|auth[_\-]?token|)"
     R"(secret|password)["']?[)" AI_WHITE_SPACE R"(]*[:=][)" AI_WHITE_SPACE
     R"(]*["']?)[^)" AI_WHITE_SPACE R"("',}]{4,})",
     "\\1[redacted]"},
}};

#undef AI_WHITE_SPACE

class CompiledRules {
 public:
  CompiledRules() {
    for (std::size_t i = 0; i < kRules.size(); ++i) patterns_[i].emplace(kRules[i].pattern);
  }

  void apply(std::string& text) const {
    for (std::size_t i = 0; i < kRules.size(); ++i) {
      RE2::GlobalReplace(&text, *patterns_[i], kRules[i].replacement);
    }
  }

 private:
  std::array<std::optional<RE2>, kRules.size()> patterns_;
};

}  // namespace

std::string redact_secrets(std::string_view text) {
  // Built once; a function-local static makes concurrent first callers wait.
  static const CompiledRules rules;
  std::string out(quor_core::utf8::trim_white_space(text));
  rules.apply(out);
  return cap_with_ellipsis(out, kMaxChars);
}

}  // namespace ai
