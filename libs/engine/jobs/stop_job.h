#pragma once

// "job.stop": stops a queued or running job; a finished one is left alone.
#include <expected>
#include <string_view>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::jobs {

// A queued job becomes cancelled at once and its view is sent. A running
// job's token fires; its workflow ends "cancelled" at its next progress
// report or pause and the runner records it cancelled (shown as stopped).
// Safe against the pump claiming the job meanwhile: of the claim and the
// cancel exactly one wins, and when the claim wins the job's token, which
// the pump registers before claiming, is fired again. Fails invalid_input
// 'invalid job id "x"' or not_found "job <id> not found".
std::expected<void, ApiError> stop_job(const Engine& engine, std::string_view job_id);

}  // namespace engine::jobs
