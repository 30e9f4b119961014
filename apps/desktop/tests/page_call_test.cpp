#include "webview/page_call.h"

#include <gtest/gtest.h>

#include <optional>

namespace webview {
namespace {

struct Case {
  std::string_view message;
  Caller caller;
  std::optional<nlohmann::json> refusal;  // none: handed to the handler
};

TEST(PageCall, RefusesWithTheLayersOwnTextsAndHandsOnTheRest) {
  const Caller main{.window_label = "main", .local_page = true};
  const Case cases[] = {
      {R"({"cmd":"known","args":{"a":1}})", main, std::nullopt},
      {R"({"cmd":"known"})", main, std::nullopt},
      {R"({"cmd":"unknown","args":{}})", main, "Command unknown not found"},
      {R"({"cmd":"Known","args":{}})", main, "Command Known not allowed by ACL"},
      {R"({"cmd":"known ","args":{}})", main, "Command known  not allowed by ACL"},
      {R"({"cmd":"known","args":{}})",
       {.window_label = "other", .local_page = true},
       "Command known not allowed by ACL"},
      {R"({"cmd":"known","args":{}})",
       {.window_label = "main", .local_page = false},
       "Command known not allowed by ACL"},
      {R"({"cmd":"known","args":[1]})", main,
       "invalid args for command known: the arguments must be an object"},
      {R"({"cmd":"known","args":null})", main,
       "invalid args for command known: the arguments must be an object"},
      {R"({"cmd":7})", main, "invalid command call"},
      {"not json", main, "invalid command call"},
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
      EXPECT_EQ(replied->error(), *c.refusal);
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
  EXPECT_EQ(settled_text(std::unexpected(nlohmann::json("no"))), R"({"err":"no"})");
}

}  // namespace
}  // namespace webview
