#pragma once

// The line that names a target market in the localisation prompts.
#include <string>

#include "ai/prompt/inputs.h"
#include "ai/prompt/pack.h"

namespace ai::tasks {

// "localize.market_label" with the country upper-cased and the language.
std::string localize_market_label(const prompt::PromptPack& pack,
                                  const prompt::MarketContext& market);

}  // namespace ai::tasks
