#pragma once

// The settings in the database: the whole record under "app.settings", and
// beside it single keys that carry some members on their own. The global
// schedule and the two stores' default markets always come from their
// single keys, which the scheduler and project creation read directly.
#include <expected>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/api_error.h"
#include "engine/settings/settings.h"
#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/error.h"
#include "storage/shared_connection.h"

namespace engine::settings {

// The fixed defaults, with the schedule and both market lists from their
// keys (Off and empty lists without them).
std::expected<Settings, storage::StorageError> settings_defaults(storage::Connection& conn);

// The stored record over the defaults, then the single keys over that. A
// stored record that cannot be read as settings gives the defaults (with a
// warning naming the member), so the next save writes a whole one again.
// The caller holds the database lock.
std::expected<Settings, ApiError> load_settings(storage::Connection& conn);

// Merges `incoming` (an object of top-level settings members; members left
// out keep their values) into the current record, validates the result and
// writes the record and all eight keys at `now`, in one savepoint: a
// refused value writes nothing. The caller holds the database lock.
std::expected<Settings, ApiError> save_settings(storage::Connection& conn,
                                                const nlohmann::json& incoming,
                                                quor_core::TimePoint now);

// The same, each holding the database lock for the whole call.
std::expected<Settings, ApiError> load_app_settings(const storage::SharedConnection& db);
std::expected<Settings, ApiError> settings_save(const storage::SharedConnection& db,
                                                const nlohmann::json& incoming,
                                                quor_core::TimePoint now);

}  // namespace engine::settings
