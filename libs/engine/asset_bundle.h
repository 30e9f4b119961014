#pragma once

// The data the engine works with besides the database: the AI prompt
// templates by key and what it needs of the scoring tables. Read-only once
// built; every engine entry takes the bundle in force once and works with it
// to the end.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

// Prompt templates by key. Empty until the AI tasks bring theirs.
using PromptPack = std::map<std::string, std::string, std::less<>>;

struct AssetBundle {
  PromptPack prompts;
  // The generic words of the scoring tables in force, installed before
  // every command.
  std::vector<std::string> generic_words;
};

}  // namespace engine
