/*
 * Turns each queuing action into a task and puts it on the job queue as a manual job. Every
 * project-bound action goes through queue_for_project. It parses the id text, loads the project so
 * a missing one fails before anything is queued, builds the task from the loaded id and enqueues
 * it. add_all alone skips the project. Defaults for optional action fields are filled in here,
 * before the task is stored.
 */
#include "engine/jobs/queue_commands.h"

#include "engine/base/args.h"
#include "engine/core/db_reads.h"
#include "engine/jobs/enqueue.h"
#include "quor-core/text/ascii.h"

namespace engine::jobs {

namespace {

// Loads the project, then queues the task built for it.
template <typename BuildTask>
std::expected<std::int64_t, ApiError> queue_for_project(const Engine& engine,
                                                        std::int64_t project_id,
                                                        BuildTask build_task) {
  // Loading first means a missing project fails here and no job is queued.
  const auto project = TRY(load_project(engine, project_id));
  // The task is built from project.id as loaded. Whatever enqueue_job returns on success is
  // dropped, and the caller gets the project id.
  TRY(enqueue_job(engine, build_task(project.id), /*manual=*/true));
  return project.id;
}

// The same for the project id text of an action.
template <typename BuildTask>
std::expected<std::int64_t, ApiError> queue_for_project(const Engine& engine,
                                                        std::string_view project_id,
                                                        BuildTask build_task) {
  // A malformed id text fails in parse_id_arg before any database read.
  return queue_for_project(engine, TRY(parse_id_arg("project", project_id)), build_task);
}

// The check compares codes exactly with the stored lower-case ones, so
// "US" must become "us" here or it would check nothing.
std::optional<std::vector<std::string>> lower_case_markets(
    const std::optional<std::vector<std::string>>& markets) {
  // Absent markets stay absent and are not turned into an empty list.
  if (!markets) return std::nullopt;
  std::vector<std::string> lowered;
  // For example, {"US","gb"} becomes {"us","gb"}.
  for (const std::string& code : *markets) lowered.push_back(quor_core::ascii_lower(code));
  return lowered;
}

}  // namespace

std::expected<std::int64_t, ApiError> queue_check_run(const Engine& engine,
                                                      const api::CheckRun& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    // An absent force is queued as false.
    return task::Check{id, lower_case_markets(action.markets), action.force.value_or(false)};
  });
}

std::expected<std::int64_t, ApiError> queue_keyword_localize(const Engine& engine,
                                                             const api::KeywordLocalize& action) {
  // The keyword id is parsed, then its project is found, then that project is loaded, so a bad id,
  // an unknown keyword and a missing project fail in that order.
  const std::int64_t keyword_id = TRY(parse_id_arg("keyword", action.id));
  const std::int64_t project_id = TRY(find_keyword_project(engine, keyword_id));
  return queue_for_project(engine, project_id, [&](std::int64_t id) {
    // Holds a single keyword, the action's markets as sent (not lower-cased, unlike the check),
    // and check_after set to true.
    return task::Localize{id, std::vector<std::int64_t>{keyword_id}, action.markets, true};
  });
}

std::expected<std::int64_t, ApiError> queue_keywords_suggest(const Engine& engine,
                                                             const api::KeywordsSuggest& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::Suggest{id, action.count, action.hint};
  });
}

std::expected<std::int64_t, ApiError> queue_popularity_fetch(const Engine& engine,
                                                             const api::PopularityFetch& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    // The markets go as sent here, not lower-cased as they are for the check.
    return task::Popularity{id, action.markets};
  });
}

std::expected<std::int64_t, ApiError> queue_optimizer_start(const Engine& engine,
                                                            const api::OptimizerStart& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::OptimizerStart{id, action.locale, action.directions, action.ai};
  });
}

std::expected<std::int64_t, ApiError> queue_optimizer_more(const Engine& engine,
                                                           const api::OptimizerMore& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::OptimizerMore{id, action.count, action.directions};
  });
}

std::expected<std::int64_t, ApiError> queue_optimizer_localize(
    const Engine& engine, const api::OptimizerLocalize& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    // An absent remaining or scope defaults here to false and Markets, so the stored task has
    // both.
    return task::OptimizerLocalize{id, action.locales, action.directions,
                                   action.remaining.value_or(false),
                                   action.scope.value_or(api::LocalizeScope::Markets)};
  });
}

std::expected<std::int64_t, ApiError> queue_optimizer_copy_rewrite(
    const Engine& engine, const api::OptimizerCopyRewrite& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::OptimizerCopy{id, action.fields, action.directions, action.ai};
  });
}

std::expected<void, ApiError> queue_add_all(const Engine& engine,
                                            const api::ProjectAddAll& action) {
  // AddAll carries only the store. The enqueue result is dropped and nothing is returned, since no
  // project is involved.
  TRY(enqueue_job(engine, task::AddAll{action.store}, /*manual=*/true));
  return {};
}

std::expected<std::int64_t, ApiError> queue_assistant_ask(const Engine& engine,
                                                          const api::AssistantAsk& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::Assistant{id, action.text, action.scope, action.ai};
  });
}

std::expected<std::int64_t, ApiError> queue_creative_generate(const Engine& engine,
                                                              const api::CreativeGenerate& action) {
  return queue_for_project(engine, action.project_id, [&](std::int64_t id) {
    return task::Creative{id, action.captions, action.event, action.directions, action.ai};
  });
}

}  // namespace engine::jobs
