#include "engine/views/scoring_tables.h"

namespace engine::views {

std::shared_ptr<const quor_core::ScoringTables> current_scoring_tables(const Engine& engine) {
  std::shared_ptr<const AssetBundle> bundle = engine.asset_bundle();
  if (!bundle) return nullptr;
  // Shares the bundle's ownership; the tables live as long as the bundle.
  return std::shared_ptr<const quor_core::ScoringTables>(bundle, &bundle->scoring);
}

}  // namespace engine::views
