#pragma once

// What an AI task runs with: the provider (the chosen one and its
// fallbacks), the engine's pool and the prompt templates. Built afresh for
// each task, so a settings change reaches the next task; its parts are
// shared and read-only.
#include <memory>

#include "ai/pool.h"
#include "ai/prompt/pack.h"
#include "ai/provider.h"

namespace ai {

struct AiRunner {
  std::shared_ptr<const AiProvider> provider;
  std::shared_ptr<AiPool> pool;
  std::shared_ptr<const prompt::PromptPack> pack;
};

}  // namespace ai
