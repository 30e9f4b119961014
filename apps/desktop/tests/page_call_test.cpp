#include "webview/page_call.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "engine/base/api_error.h"

namespace webview {
namespace {

struct Refusal {
  std::string_view code;
  std::string_view message;
};

struct Case {
  std::string_view message;
  Caller caller;
  std::optional<Refusal> refusal;  // none: handed to the handler
};

// Each refusal is an error object with a code of the engine's list, which
// the page's declaration types, and the layer's own text.
TEST(PageCall, RefusesWithACodeAndTheLayersOwnTextsAndHandsOnTheRest) {
  const Caller main{.window_label = "main", .local_page = true};
  const Refusal not_allowed{"unknown_command", "Command known not allowed by ACL"};
  const Refusal bad_args{"invalid_input",
                         "invalid args for command known: the arguments must be an object"};
  const Refusal bad_call{"invalid_input", "invalid command call"};
  EXPECT_EQ(kUnknownCommand, engine::to_text(engine::ErrorCode::UnknownCommand));
  EXPECT_EQ(kInvalidCall, engine::to_text(engine::ErrorCode::InvalidInput));
  const Case cases[] = {
      {R"({"cmd":"known","args":{"a":1}})", main, std::nullopt},
      {R"({"cmd":"known"})", main, std::nullopt},
      {R"({"cmd":"unknown","args":{}})", main,
       Refusal{"unknown_command", "Command unknown not found"}},
      {R"({"cmd":"Known","args":{}})", main,
       Refusal{"unknown_command", "Command Known not allowed by ACL"}},
      {R"({"cmd":"known ","args":{}})", main,
       Refusal{"unknown_command", "Command known  not allowed by ACL"}},
      {R"({"cmd":"known","args":{}})", {.window_label = "other", .local_page = true}, not_allowed},
      {R"({"cmd":"known","args":{}})", {.window_label = "main", .local_page = false}, not_allowed},
      {R"({"cmd":"known","args":[1]})", main, bad_args},
      {R"({"cmd":"known","args":null})", main, bad_args},
      {R"({"cmd":7})", main, bad_call},
      {"not json", main, bad_call},
  };
  const Permission permitted = [](std::string_view command, const Caller& caller) {
    return caller.local_page && caller.window_label == "main" &&
           (command == "known" || command == "unknown");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::optional<Invocation> handed;
    const InvokeHandler handler = [&](Invocation& invocation) {
      if (invocation.command != "known") return false;
      handed = std::move(invocation);
      return true;
    };
    std::optional<CommandOutcome> replied;
    route_page_call(c.message, c.caller, permitted, handler,
                    [&](CommandOutcome outcome) { replied = std::move(outcome); });
    if (c.refusal) {
      ASSERT_TRUE(replied.has_value());
      EXPECT_EQ(replied->error(),
                (nlohmann::json{{"code", c.refusal->code}, {"message", c.refusal->message}}));
      EXPECT_TRUE(std::ranges::find(engine::kErrorCodeTexts, c.refusal->code) !=
                  std::end(engine::kErrorCodeTexts))
          << c.refusal->code;
      EXPECT_FALSE(handed.has_value());
    } else {
      ASSERT_TRUE(handed.has_value());
      EXPECT_FALSE(replied.has_value());
      EXPECT_TRUE(handed->args.is_object());
      handed->reply(nlohmann::json(42));
      ASSERT_TRUE(replied.has_value());
      EXPECT_EQ(std::get<nlohmann::json>(**replied), 42);
    }
  }
}

TEST(PageCall, SettlesWithAValueOrWithTextWrittenBeforeAsItIs) {
  EXPECT_EQ(settled_text(nlohmann::json{{"a", 1}}), R"({"ok":{"a":1}})");
  EXPECT_EQ(settled_text(ResultText{R"({"b": [1, 2]})"}), R"({"ok":{"b": [1, 2]}})");
  EXPECT_EQ(settled_text(std::unexpected(refusal(kInvalidCall, "no"))),
            R"({"err":{"code":"invalid_input","message":"no"}})");
}

}  // namespace
}  // namespace webview
