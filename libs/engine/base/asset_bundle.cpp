/*
 * Builds the compiled-in asset bundle once and gives every caller a shared pointer to that same
 * bundle.
 */
#include "engine/base/asset_bundle.h"

#include "ai/prompt/shipped.h"

namespace engine {

std::shared_ptr<const AssetBundle> compiled_asset_bundle() {
  // The local static is initialised once, on first call, even with concurrent callers.
  static const auto bundle = [] {
    const quor_core::ScoringTables& tables = quor_core::default_scoring_tables();
    return std::make_shared<const AssetBundle>(AssetBundle{
        ai::prompt::shipped_prompt_pack(), tables, quor_core::GenericWords(tables.generic_words)});
  }();
  return bundle;
}

}  // namespace engine
