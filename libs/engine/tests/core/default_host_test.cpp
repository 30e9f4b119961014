/*
 * Checks that the default host reports an idle update status for version 0.1.2, refuses update
 * installs and feedback as unsupported, and takes notifications without effect.
 */
#include "engine/core/default_host.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"

namespace engine {
namespace {

TEST(DefaultHost, AnswersIdleForUpdatesAndUnsupportedForDesktopWork) {
  DefaultHost host;
  UpdateStatus idle = UpdateStatus::idle("0.1.2");
  EXPECT_EQ(host.update_status(), idle);
  EXPECT_EQ(host.check_updates({}), idle);
  // The idle status must also fit the UpdateStatus shape in the API declaration.
  EXPECT_TRUE(api::matches_declaration("UpdateStatus", to_json(idle)));

  EXPECT_EQ(host.install_update({}).error(),
            ApiError(ErrorCode::Unsupported, "updates are handled by the desktop app"));
  Feedback feedback;
  feedback.message = "hi";
  EXPECT_EQ(host.send_feedback(feedback, {}).error(),
            ApiError(ErrorCode::Unsupported, "feedback is sent by the desktop app"));
  host.notify("title", "body");  // does nothing, fails nothing
}

}  // namespace
}  // namespace engine
