#include "engine/base/asset_bundle.h"

#include "ai/prompt/shipped.h"

namespace engine {

std::shared_ptr<const AssetBundle> compiled_asset_bundle() {
  static const auto bundle = std::make_shared<const AssetBundle>(
      AssetBundle{ai::prompt::shipped_prompt_pack(), quor_core::default_scoring_tables()});
  return bundle;
}

}  // namespace engine
