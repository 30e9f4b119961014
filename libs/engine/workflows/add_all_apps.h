#pragma once

// The job that adds every untracked app of a store's connected
// developer-console accounts as a project.
#include <expected>

#include "engine/base/api_error.h"
#include "quor-core/vocab.h"

namespace engine::jobs {
class JobCtx;
}

namespace engine::workflows {

// Adds every untracked app of the store's accounts as an own app, one
// progress step per app; an app tracked meanwhile (conflict) is skipped.
std::expected<void, ApiError> add_all_job(const jobs::JobCtx& ctx, quor_core::Store store);

}  // namespace engine::workflows
