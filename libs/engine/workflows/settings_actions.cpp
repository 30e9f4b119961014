/*
 * Validates the incoming settings, saves them with the current time, then applies the saved values
 * to the running engine and wakes the job pump.
 */
#include "engine/workflows/settings_actions.h"

#include <nlohmann/json.hpp>

#include "engine/settings/settings_storage.h"
#include "engine/workflows/ai_select.h"

namespace engine::workflows {

std::expected<void, ApiError> save_and_apply_settings(const Engine& engine,
                                                      const nlohmann::json& incoming) {
  // A failure here or in the save returns before anything is applied.
  const nlohmann::json checked = TRY(checked_pinned_copy(engine, incoming));
  const settings::Settings saved =
      TRY(settings::settings_save(engine.db(), checked, engine.clock().now()));
  engine.apply_runtime_settings(saved);
  engine.pump_wake().notify();
  return {};
}

}  // namespace engine::workflows
