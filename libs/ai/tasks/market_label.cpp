#include "ai/tasks/market_label.h"

#include "quor-core/text/ascii.h"

namespace ai::tasks {

std::string localize_market_label(const prompt::PromptPack& pack,
                                  const prompt::MarketContext& market) {
  // Country codes are ASCII letters, so ASCII upper case is their full
  // upper case.
  return pack.render("localize.market_label", {{"country", quor_core::ascii_upper(market.country)},
                                               {"language", market.language}});
}

}  // namespace ai::tasks
