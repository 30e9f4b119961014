#pragma once

// "ai.test": asks one provider the connection test's fixed question and
// remembers how long it took.
#include <expected>

#include "engine/base/api_error.h"
#include "engine/core/engine.h"
#include "quor-core/choices.h"

namespace engine::workflows {

// Tests the provider as the settings configure it (its pinned copy and
// model only when it is the selected one), outside the AI pool and without
// fallback. Records the latency whatever the outcome and broadcasts a
// state change with no project before answering: ai_error with the
// problem's sentence and the hint setup_ai, or "the test answer was wrong"
// without a hint.
std::expected<void, ApiError> test_ai_provider(const Engine& engine, quor_core::AiProviderId id);

}  // namespace engine::workflows
