#pragma once

// The actions that start minutes of work (store searches, AI calls) answer
// at once: each loads its project (ids parsed first: 'invalid project id
// "abc"'), builds its task from the action's fields and queues
// it as a manual job. Each returns the project, which the action announces;
// progress and outcome reach the page as job events. The dispatcher makes
// its own checks (an AI provider, the copy fields, a non-empty assistant
// text) before calling these.
#include <cstdint>
#include <expected>

#include "engine/api/action.h"
#include "engine/base/api_error.h"
#include "engine/core/engine.h"

namespace engine::jobs {

// Without force the check uses today's stored results where it has them.
// The market codes are queued lower-cased, as markets are stored.
std::expected<std::int64_t, ApiError> queue_check_run(const Engine& engine,
                                                      const api::CheckRun& action);
// The keyword's project: a keyword id that names none fails not_found
// "keyword <id> not found". The localisation is followed by a check.
std::expected<std::int64_t, ApiError> queue_keyword_localize(const Engine& engine,
                                                             const api::KeywordLocalize& action);
std::expected<std::int64_t, ApiError> queue_keywords_suggest(const Engine& engine,
                                                             const api::KeywordsSuggest& action);
std::expected<std::int64_t, ApiError> queue_popularity_fetch(const Engine& engine,
                                                             const api::PopularityFetch& action);
std::expected<std::int64_t, ApiError> queue_optimizer_start(const Engine& engine,
                                                            const api::OptimizerStart& action);
std::expected<std::int64_t, ApiError> queue_optimizer_more(const Engine& engine,
                                                           const api::OptimizerMore& action);
// remaining false and scope "markets" when the action leaves them out.
std::expected<std::int64_t, ApiError> queue_optimizer_localize(
    const Engine& engine, const api::OptimizerLocalize& action);
std::expected<std::int64_t, ApiError> queue_optimizer_copy_rewrite(
    const Engine& engine, const api::OptimizerCopyRewrite& action);
// Adds the store's console apps as projects when it runs; it belongs to no
// project.
std::expected<void, ApiError> queue_add_all(const Engine& engine, const api::ProjectAddAll& action);
// The text goes to the job exactly as typed.
std::expected<std::int64_t, ApiError> queue_assistant_ask(const Engine& engine,
                                                          const api::AssistantAsk& action);

// The caption count, event flag, directions and AI go to the job as sent.
std::expected<std::int64_t, ApiError> queue_creative_generate(const Engine& engine,
                                                              const api::CreativeGenerate& action);

}  // namespace engine::jobs
