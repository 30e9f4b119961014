#pragma once

// What a rank check leaves in the check log table and in the application
// log: a row per phrase tried, an event per fresh page and one per
// finished run, each with the store requests and cache use behind it.
#include <cstdint>

#include "engine/checks/fetch_serp.h"
#include "engine/core/engine.h"
#include "storage/repos/check_log.h"
#include "storage/repos/projects.h"
#include "storage/repos/snapshots.h"

namespace engine::checks {

// Writes the row at the engine clock's time. The log must never stop a
// check: a row that cannot be written (a bad country, a storage failure)
// is dropped with the warning "check log write failed".
void write_check_log(const Engine& engine, const storage::repos::CheckLogEntry& entry);

// "phrase checked", after a page was fetched and stored.
void log_phrase_checked(const storage::repos::SerpSnapshot& page, const CheckStats& stats);

// "check run finished", with the run's summed requests and cache hits.
void log_check_finished(const storage::repos::Project& project, std::uint32_t phrases,
                        const CheckStats& totals);

}  // namespace engine::checks
