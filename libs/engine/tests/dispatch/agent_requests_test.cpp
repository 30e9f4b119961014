// What an agent asks over the bridge that restarts the program or sends
// the user's data away (updates.install, feedback.send) waits for the
// user's yes; a refusal or a question left unanswered does nothing. The
// wait runs on the engine's clock, which the test's manual clock sits out
// at once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/dispatch/dispatch.h"
#include "engine/workflows/system.h"
#include "libs/engine/tests/engine_fixture.h"
#include "libs/engine/tests/quiet_host.h"

namespace engine::testing {
namespace {

// Answers agents' requests as told (TimedOut: never, until withdrawn) and
// keeps what reached it.
class AskingHost final : public QuietHost {
 public:
  // Reports 0.1.2 as installed and 0.2.0 as available, so the install question can name the target
  // version.
  UpdateStatus update_status() override {
    UpdateStatus status = UpdateStatus::idle("0.1.2");
    status.latest = "0.2.0";
    return status;
  }
  // Counts calls instead of installing; the tests read installs to see whether an answer let the
  // call through.
  std::expected<void, ApiError> install_update(std::stop_token) override {
    ++installs;
    return {};
  }
  // Keeps only the message text of each feedback that got through.
  std::expected<void, ApiError> send_feedback(Feedback feedback, std::stop_token) override {
    sent.push_back(feedback.message);
    return {};
  }
  // Records every question, then returns the preset answer at once unless that answer is TimedOut.
  PublishAnswer confirm_agent_request(const AgentRequestQuestion& question,
                                      std::stop_token stop) override {
    questions.push_back(question);
    if (answer != PublishAnswer::TimedOut) return answer;
    // For TimedOut it waits on a local condition variable whose predicate is never true. Only a
    // stop request on the token passed in ends the wait, so the engine itself must withdraw the
    // question.
    std::mutex mutex;
    std::condition_variable_any withdrawn;
    std::unique_lock lock(mutex);
    withdrawn.wait(lock, stop, [] { return false; });
    return PublishAnswer::TimedOut;
  }

  // Approved by default; the tests set it before each request.
  PublishAnswer answer = PublishAnswer::Approved;
  std::vector<AgentRequestQuestion> questions;
  int installs = 0;
  std::vector<std::string> sent;
};

class AgentRequests : public EngineTest {
 protected:
  // The host is built here and handed to the fixture, which keeps it in host_override_ and passes
  // it to the engine.
  AgentRequests() : EngineTest(std::make_shared<AskingHost>()) {}
  // The cast holds because the constructor always installs an AskingHost.
  AskingHost& host() { return static_cast<AskingHost&>(*host_override_); }
  // Dispatches with from_agent true, which is what makes the engine ask the host before acting.
  std::expected<void, ApiError> as_agent(api::Action action) {
    return dispatch_action(*engine_, std::move(action), /*from_agent=*/true, {});
  }
};

TEST_F(AgentRequests, AnUpdateInstallsOnlyAfterTheUsersYes) {
  struct Case {
    PublishAnswer answer;
    std::optional<std::string> refusal;
  };
  const Case cases[] = {
      {PublishAnswer::Refused,
       "the user did not allow this update in the app; nothing was installed"},
      {PublishAnswer::TimedOut,
       "the question about this update timed out in the app; nothing was installed"},
      {PublishAnswer::Approved, std::nullopt},
  };
  // The cases share one host, so counts add up: installs stays 0 after Refused and TimedOut,
  // reaches 1 after Approved, and three questions are recorded in all.
  for (const Case& c : cases) {
    host().answer = c.answer;
    const auto installed = as_agent(api::UpdatesInstall{});
    if (c.refusal) {
      EXPECT_EQ(installed.error(), ApiError(ErrorCode::NotApproved, *c.refusal));
      EXPECT_EQ(host().installs, 0);
    } else {
      EXPECT_TRUE(installed);
      EXPECT_EQ(host().installs, 1);
    }
  }
  // All three answers followed a question, refusals included; the first question's wording is
  // checked in full.
  ASSERT_EQ(host().questions.size(), 3u);
  EXPECT_EQ(host().questions[0].title, "Update requested by an AI agent");
  EXPECT_EQ(host().questions[0].text,
            "An AI agent connected through MCP wants to install the Vantorium update 0.2.0. "
            "Vantorium restarts once it is installed.\n\nInstall only if you asked for this.");
  EXPECT_EQ(host().questions[0].accept, "Install and restart");
  EXPECT_EQ(host().questions[0].decline, "Don't install");

  // The page's own request is the user's: no question.
  ASSERT_TRUE(dispatch(api::UpdatesInstall{}));
  // Installs goes from 1 to 2 while the question count stays at 3.
  EXPECT_EQ(host().installs, 2);
  EXPECT_EQ(host().questions.size(), 3u);
}

TEST_F(AgentRequests, FeedbackIsSentOnlyAfterTheUsersYes) {
  // Every field is filled, so the question mentions the e-mail address and the picture.
  const api::FeedbackSend feedback{.kind = api::FeedbackKind::Bug,
                                   .message = "The board is slow",
                                   .email = "ann@example.com",
                                   .screenshot = "data:image/png;base64,AAAA"};
  // Refused, then TimedOut, then Approved: only the last reaches send_feedback, so sent ends with
  // one message after three questions.
  host().answer = PublishAnswer::Refused;
  EXPECT_EQ(as_agent(feedback).error(),
            ApiError(ErrorCode::NotApproved,
                     "the user did not allow sending this feedback in the app; nothing was sent"));
  host().answer = PublishAnswer::TimedOut;
  EXPECT_EQ(as_agent(feedback).error(),
            ApiError(ErrorCode::NotApproved,
                     "the question about this feedback timed out in the app; nothing was sent"));
  EXPECT_TRUE(host().sent.empty());
  host().answer = PublishAnswer::Approved;
  ASSERT_TRUE(as_agent(feedback));
  EXPECT_EQ(host().sent, std::vector<std::string>{"The board is slow"});
  ASSERT_EQ(host().questions.size(), 3u);
  // The question lists the kind and the message, then one line for the address and one for the
  // picture.
  EXPECT_EQ(host().questions[0].text,
            "An AI agent connected through MCP wants to send this bug report to the Vantorium "
            "team:\n\nThe board is slow\n\nWith your e-mail address ann@example.com.\nWith a "
            "picture.\nSend only if you want this sent.");

  // A blank message is refused before anyone is asked.
  EXPECT_EQ(as_agent(api::FeedbackSend{.kind = api::FeedbackKind::Idea, .message = "  "}).error(),
            ApiError::invalid_input("write a message first"));
  // Still three: the blank message was refused before confirm_agent_request ran.
  EXPECT_EQ(host().questions.size(), 3u);
}

TEST(AgentRequestQuestions, ALongMessageIsShownCut) {
  // 700 characters, above the cut; the question shows the first 600 followed by an ellipsis.
  const std::string message(700, 'x');
  const auto question = workflows::feedback_question({.kind = api::FeedbackKind::Idea,
                                                      .message = message,
                                                      .email = std::nullopt,
                                                      .screenshot = std::nullopt});
  EXPECT_NE(question.text.find(std::string(600, 'x') + "…\n\nSend only"), std::string::npos);
  // No run of 601 x's appears, so nothing past the 600 shown reached the text.
  EXPECT_EQ(question.text.find(std::string(601, 'x')), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
