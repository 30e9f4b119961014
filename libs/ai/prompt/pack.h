#pragma once

// The named prompt templates every AI task builds its two texts from. The
// pack is filled once and then only read, so tasks running at the same time
// share it without a lock.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/prompt/context.h"

namespace ai::prompt {

// One rendering's variables, searched in order: the first pair of a name wins.
using Variables = std::vector<std::pair<std::string, std::string>>;

class PromptPack {
 public:
  PromptPack() = default;
  explicit PromptPack(std::map<std::string, std::string, std::less<>> templates)
      : templates_(std::move(templates)) {}

  // The template of `key` with each {name} whose name is a variable replaced
  // by its value. Values are inserted as they are, never scanned again; any
  // other brace stays as text. A missing key renders as "".
  std::string render(std::string_view key, const Variables& variables) const;

  // The template text itself, unrendered; "" for a missing key.
  std::string_view text(std::string_view key) const;

  // The system prompt of a task whose role template is `role_key`.
  std::string system_prompt(const PromptContext& context, std::string_view role_key) const;

  bool contains(std::string_view key) const { return templates_.contains(key); }

 private:
  std::map<std::string, std::string, std::less<>> templates_;
};

// Every key a pack must hold before any AI task may run, in byte order.
const std::vector<std::string_view>& required_template_keys();

}  // namespace ai::prompt
