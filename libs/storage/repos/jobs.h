#pragma once

// The persistent job queue. For now only the start-up's recovery step.
#include <cstdint>
#include <expected>

#include "storage/connection.h"
#include "storage/error.h"

namespace storage::repos {

// Puts every job an earlier run left running back in the queue, from the
// start; returns how many. Logs "requeued interrupted jobs" when any were.
std::expected<std::int64_t, StorageError> requeue_interrupted_jobs(Connection& conn);

}  // namespace storage::repos
