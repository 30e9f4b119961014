// The question before an AI agent's publish: its words, and the waiting
// for the user's answer.
#include "shell/host/publish_question.h"

#include <gtest/gtest.h>

#include <future>
#include <stop_token>
#include <string>
#include <vector>

#include "tests/fake_app.h"

namespace {

using engine::PublishAnswer;
using engine::PublishSummary;
using quor_core::Store;
using vantorium_desktop_lib::publish_question;
using vantorium_desktop_lib::PublishConfirmation;

// The Google listing that each text test starts from: two locales and two fields. Its version
// "2.0" does not appear in the question, which reads "n/a (store listing)" for Google.
const PublishSummary kHabits{.app_name = "Habit Garden",
                             .app_id = "com.example.habits",
                             .store = Store::Google,
                             .locales = {"en-US", "de-DE"},
                             .fields = {"title", "short_description"},
                             .version = "2.0"};

TEST(PublishQuestion, SaysWhatWouldBePublished) {
  const webview::Question question = publish_question(kHabits);
  EXPECT_EQ(question.title, "Publish listing requested by an AI agent");
  EXPECT_EQ(question.accept, "Publish");
  EXPECT_EQ(question.decline, "Don't publish");
  // The whole text is compared. The store's display name, the app id in brackets, the locale count
  // with its list, and the field labels all come from the summary, in the summary's order.
  EXPECT_EQ(question.text,
            "An AI agent connected through MCP wants to publish listing changes.\n"
            "\n"
            "Store: Google Play Console\n"
            "App: Habit Garden (com.example.habits)\n"
            "Version: n/a (store listing)\n"
            "Locales (2): en-US, de-DE\n"
            "Fields: Title, Short description\n"
            "\n"
            "Nothing is submitted for review. Publish only if you asked for this.");
}

// The fields read as the window labels them, per store.
TEST(PublishQuestion, NamesTheFieldsAsTheWindowDoes) {
  struct Case {
    Store store;
    std::vector<std::string> fields;
    std::string line;
  };
  // Each case gives the fields as the summary's raw keys. The expected line has their labels in
  // the same order, joined by ", ".
  const Case cases[] = {
      {Store::Apple,
       {"title", "subtitle", "keywords", "promotional_text", "description"},
       "Fields: Name, Subtitle, Keyword field, Promotional text, Description\n"},
      {Store::Google,
       {"title", "short_description", "description"},
       "Fields: Title, Short description, Full description\n"},
  };
  for (const Case& c : cases) {
    // Copying kHabits keeps everything but the store and fields fixed, so only the Fields line can
    // differ between cases.
    PublishSummary summary = kHabits;
    summary.store = c.store;
    summary.fields = c.fields;
    // Only the one line is searched for. On failure, the whole question text is printed to show
    // what came out instead.
    EXPECT_NE(publish_question(summary).text.find(c.line), std::string::npos)
        << publish_question(summary).text;
  }
}

TEST(PublishQuestion, AnAppleVersionIsTheAskedOneOrTheEditableOne) {
  struct Case {
    std::optional<std::string> version;
    std::string app_id;
    std::string line;
  };
  // An Apple summary with a version shows that version. One without a version reads "editable /
  // next version". An empty app id still prints empty brackets.
  const Case cases[] = {
      {"1.4", "1234", "Store: App Store Connect\nApp: Focus (1234)\nVersion: 1.4\n"},
      {std::nullopt, "",
       "Store: App Store Connect\nApp: Focus ()\nVersion: editable / next version\n"},
  };
  for (const Case& c : cases) {
    const PublishSummary summary{.app_name = "Focus",
                                 .app_id = c.app_id,
                                 .store = Store::Apple,
                                 .locales = {"en-US"},
                                 .fields = {"keywords"},
                                 .version = c.version};
    EXPECT_NE(publish_question(summary).text.find(c.line), std::string::npos)
        << publish_question(summary).text;
  }
}

// ask blocks until the fake app answers or the token asks it to stop, so each ask runs on its own
// thread through std::async. A default stop_token never requests a stop.
struct PublishWaiting : testing::Test {
  std::future<PublishAnswer> ask(std::stop_token stop = {}) {
    return std::async(std::launch::async, [this, stop] { return confirmation.ask(kHabits, stop); });
  }
  // app is declared before confirmation, which is built from it; members are initialized in
  // declaration order.
  desktop_tests::FakeApp app;
  PublishConfirmation confirmation{app};
};

TEST_F(PublishWaiting, TheUsersChoiceIsTheAnswerAndTheWindowComesForward) {
  for (const bool accepted : {true, false}) {
    // Counting from the questions already shown lets the second round wait for a new question
    // rather than find the first one.
    const std::size_t before = app.questions.size();
    auto answer = ask();
    ASSERT_TRUE(app.asked(before + 1));
    ASSERT_TRUE(app.answer(accepted));
    EXPECT_EQ(answer.get(), accepted ? PublishAnswer::Approved : PublishAnswer::Refused);
  }
  // Each of the two asks brought the "main" window forward once.
  EXPECT_EQ(app.focused, (std::vector<std::string>{"main", "main"}));
}

TEST_F(PublishWaiting, WhenTheEngineStopsWaitingTheQuestionIsWithdrawn) {
  std::stop_source engine_gives_up;
  auto answer = ask(engine_gives_up.get_token());
  ASSERT_TRUE(app.asked(1));
  // A stop on the engine's token ends the wait as TimedOut and withdraws the question already
  // shown, which is id 1 as the first one asked.
  engine_gives_up.request_stop();
  EXPECT_EQ(answer.get(), PublishAnswer::TimedOut);
  EXPECT_EQ(app.withdrawn, (std::vector<webview::QuestionId>{1}));
}

TEST_F(PublishWaiting, OneQuestionAtATimeInTheOrderTheyCame) {
  auto first = ask();
  ASSERT_TRUE(app.asked(1));
  std::stop_source second_given_up;
  auto second = ask(second_given_up.get_token());
  // The first question is shown. The second and third wait behind it.
  auto third = ask();
  // Neither is shown while the first is open; the second is given up while
  // it waits, and the third then follows the first.
  second_given_up.request_stop();
  EXPECT_EQ(second.get(), PublishAnswer::TimedOut);
  // Still only one question has been shown: the second was given up unseen, and the third is
  // queued behind the first.
  EXPECT_EQ(app.questions.size(), 1u);
  ASSERT_TRUE(app.answer(true));
  EXPECT_EQ(first.get(), PublishAnswer::Approved);
  // Once the first is answered, the third becomes the second question shown; the given-up one
  // takes no turn.
  ASSERT_TRUE(app.asked(2));
  ASSERT_TRUE(app.answer(false));
  EXPECT_EQ(third.get(), PublishAnswer::Refused);
  // Only a shown question is withdrawn, and the second was given up before it was shown.
  EXPECT_TRUE(app.withdrawn.empty());
}

}  // namespace
