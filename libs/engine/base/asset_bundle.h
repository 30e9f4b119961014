#pragma once

// The data the engine works with besides the database: the AI prompt
// templates by key and the scoring tables. Compiled into the program and
// read-only; every engine entry takes the bundle in force once and works
// with it to the end.
#include <memory>

#include "ai/prompt/pack.h"
#include "quor-core/scoring.h"
#include "quor-core/text/generic_words.h"

namespace engine {

struct AssetBundle {
  std::shared_ptr<const ai::prompt::PromptPack> prompts;  // never null
  quor_core::ScoringTables scoring;
  // The scoring tables' generic words, folded once; every keyword folding
  // of an entry is given them.
  quor_core::GenericWords generic_words;
};

// The bundle compiled into the program, built on first use.
std::shared_ptr<const AssetBundle> compiled_asset_bundle();

}  // namespace engine
