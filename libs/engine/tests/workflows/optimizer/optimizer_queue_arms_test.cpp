// The optimizer actions that queue AI work: what they check before they
// queue, and the job they queue.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/ai/ai_runner.h"
#include "engine/dispatch/dispatch.h"
#include "engine/settings/settings_storage.h"
#include "libs/engine/tests/optimizer_fixture.h"
#include "storage/repos/jobs.h"

namespace engine {
namespace {

using nlohmann::json;
using quor_core::Store;

class OptimizerQueueArms : public testing::OptimizerTest {
 protected:
  // Saves "codex" as the provider in the settings at the fixture clock's time, so later arms find
  // an AI configured.
  void choose_ai() {
    ASSERT_TRUE(settings::settings_save(engine_->db(), {{"aiProvider", "codex"}}, clock_->now()));
  }

  // The payloads of the queued jobs, oldest first.
  std::vector<json> queued() {
    // The database is held locked while the jobs are read.
    auto lock = engine_->db().lock();
    const auto rows = storage::repos::list_recent_jobs(**lock);
    std::vector<json> payloads;
    for (const auto& row : rows.value()) {
      // Every job these arms queue must be marked manual.
      EXPECT_TRUE(row.manual);
      // Each payload is put at the front, reversing the order the repo lists them in; a job
      // without a payload gives null.
      payloads.insert(payloads.begin(), json::parse(row.payload.value_or("null")));
    }
    return payloads;
  }
};

TEST_F(OptimizerQueueArms, LocalizingNeedsAnAiProviderThenQueuesTheRunAsAsked) {
  const std::int64_t project = add_project(Store::Apple);
  const std::string id = std::to_string(project);
  // Without a provider the arm refuses; once one is set, an unknown project is refused. Neither
  // refusal queues or announces.
  EXPECT_EQ(dispatch(api::OptimizerLocalize{.project_id = id}).error(), ai_not_configured_error());
  choose_ai();
  EXPECT_EQ(dispatch(api::OptimizerLocalize{.project_id = "999"}).error(),
            ApiError::not_found("project", "999"));
  EXPECT_TRUE(changed_projects().empty());

  ASSERT_TRUE(dispatch(api::OptimizerLocalize{.project_id = id}));
  ASSERT_TRUE(dispatch(api::OptimizerLocalize{.project_id = id,
                                              .locales = std::vector<std::string>{"de-DE"},
                                              .directions = "short",
                                              .remaining = true,
                                              .scope = api::LocalizeScope::All}));
  // Unset options are queued as null locales and directions, remaining false and scope markets;
  // set ones are queued as given.
  EXPECT_EQ(queued(), (std::vector<json>{
                          {{"task", "optimizer_localize"},
                           {"project_id", project},
                           {"locales", nullptr},
                           {"directions", nullptr},
                           {"remaining", false},
                           {"scope", "markets"}},
                          {{"task", "optimizer_localize"},
                           {"project_id", project},
                           {"locales", {"de-DE"}},
                           {"directions", "short"},
                           {"remaining", true},
                           {"scope", "all"}},
                      }));
  // Each queued job announces its project once.
  EXPECT_EQ(changed_projects(), std::vector<std::string>(2, id));
}

TEST_F(OptimizerQueueArms, RewritingCopyChecksTheFieldsAgainstTheStoreAndQueuesThemAsSent) {
  using api::CopyField;
  const std::int64_t apple = add_project(Store::Apple);
  const std::int64_t google = add_project(Store::Google);
  const auto rewrite = [](std::int64_t project, std::optional<std::vector<CopyField>> fields) {
    return api::OptimizerCopyRewrite{.project_id = std::to_string(project), .fields = fields};
  };
  // With no provider in the settings or the action, the rewrite is refused.
  EXPECT_EQ(dispatch(rewrite(apple, std::nullopt)).error(), ai_not_configured_error());
  // A provider named in the action stands in for the settings'.
  ASSERT_TRUE(dispatch(api::OptimizerCopyRewrite{.project_id = std::to_string(apple),
                                                 .ai = quor_core::AiProviderId::Codex}));
  choose_ai();
  // Fields are checked against the store before anything is queued.
  EXPECT_EQ(dispatch(rewrite(google, std::vector{CopyField::PromotionalText})).error(),
            ApiError::invalid_input("Google listings have no promotional text"));
  EXPECT_EQ(dispatch(rewrite(999, std::nullopt)).error(), ApiError::not_found("project", "999"));

  ASSERT_TRUE(dispatch(rewrite(google, std::nullopt)));
  // Fields go into the job as sent, order and duplicates kept.
  ASSERT_TRUE(
      dispatch(rewrite(apple, std::vector{CopyField::PromotionalText, CopyField::Description,
                                          CopyField::PromotionalText})));
  const auto task = [](std::int64_t project, json fields, json ai) {
    return json{{"task", "optimizer_copy"},
                {"project_id", project},
                {"fields", std::move(fields)},
                {"directions", nullptr},
                {"ai", std::move(ai)}};
  };
  EXPECT_EQ(queued(),
            (std::vector<json>{
                task(apple, nullptr, "codex"),
                task(google, nullptr, nullptr),
                task(apple, {"promotional_text", "description", "promotional_text"}, nullptr),
            }));
  // Announcements follow the queue order, one per queued job.
  EXPECT_EQ(changed_projects(),
            (std::vector<std::string>{std::to_string(apple), std::to_string(google),
                                      std::to_string(apple)}));
}

}  // namespace
}  // namespace engine
