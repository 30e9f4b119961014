#pragma once

// The prompt templates that ship inside the program.
#include <memory>

#include "ai/prompt/pack.h"

namespace ai::prompt {

// The shipped pack, parsed once and shared read-only by every task.
std::shared_ptr<const PromptPack> shipped_prompt_pack();

}  // namespace ai::prompt
