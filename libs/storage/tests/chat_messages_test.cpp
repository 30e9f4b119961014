/*
 * Checks the chat message store: insert_chat_message writes one message for a project and scope,
 * and recent_chat_messages reads them back oldest first, either all or only the newest twenty. The
 * fixture owns one project, and add posts user messages at the fixed time kT1, so every message
 * shares one timestamp. The tests cover scoping by project and scope, content and actions stored
 * as given, and the refusals for empty content, unknown projects and unreadable stored roles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/storage/tests/storage_fixture.h"
#include "storage/own/sql_access.h"
#include "storage/repos/chat_messages.h"

namespace storage::repos {
namespace {

using quor_core::AssistantScope;
using storage::testing::ok;
using storage::testing::query_int;

using storage::testing::kT1;

class ChatMessagesTest : public storage::testing::StorageTest {
 protected:
  void SetUp() override { project_ = add_project("1"); }

  // Posts a user message at kT1 into the fixture's project unless another project is given.
  ChatMessage add(std::string content, AssistantScope scope = AssistantScope::Keywords,
                  std::optional<nlohmann::json> actions = std::nullopt, std::int64_t project = 0) {
    return ok(insert_chat_message(conn(), project ? project : project_, scope, ChatRole::User,
                                  content, actions, kT1));
  }

  // Returns the message texts in read order, limited or not.
  std::vector<std::string> contents(AssistantScope scope, bool limited) {
    std::vector<std::string> out;
    for (const auto& m : ok(recent_chat_messages(conn(), project_, scope, limited))) {
      out.push_back(m.content);
    }
    return out;
  }

  std::int64_t project_ = 0;
};

// With 25 messages the limited read drops 1 to 5 and keeps 6 to 25 in order, even though all share
// kT1; messages of another scope or project are never included.
TEST_F(ChatMessagesTest, LimitedReadsGiveTheNewestTwentyOldestFirst) {
  EXPECT_TRUE(contents(AssistantScope::Keywords, true).empty());
  std::vector<std::string> all;
  for (int i = 1; i <= 25; ++i) {
    all.push_back(std::to_string(i));
    add(all.back());
  }
  add("other scope", AssistantScope::Optimizer);
  add("other project", AssistantScope::Keywords, std::nullopt, add_project("2"));
  EXPECT_EQ(contents(AssistantScope::Keywords, false), all);
  EXPECT_EQ(contents(AssistantScope::Keywords, true),
            std::vector<std::string>(all.begin() + 5, all.end()));
  EXPECT_EQ(contents(AssistantScope::Optimizer, true), std::vector<std::string>{"other scope"});
}

// Whitespace-only content is kept as sent, and the actions come back as text that parses to a
// value equal to the one given.
TEST_F(ChatMessagesTest, StoresContentAsGivenAndActionsAsTheSameJsonValue) {
  const nlohmann::json actions = {{"changes", {{{"id", "c1"}, {"applied", false}}}},
                                  {"keywords", nlohmann::json::array()}};
  const ChatMessage with_actions = add("  ", AssistantScope::Optimizer, actions);
  EXPECT_EQ(with_actions.content, "  ");
  ASSERT_TRUE(with_actions.actions);
  EXPECT_EQ(nlohmann::json::parse(*with_actions.actions), actions);
  EXPECT_EQ(with_actions.scope, AssistantScope::Optimizer);
  EXPECT_EQ(with_actions.role, ChatRole::User);
  EXPECT_EQ(with_actions.created_at, kT1);

  const ChatMessage plain = add(" hello ");
  EXPECT_EQ(plain.content, " hello ");
  EXPECT_EQ(plain.actions, std::nullopt);
}

TEST_F(ChatMessagesTest, RefusesEmptyMessagesUnknownProjectsAndUnknownStoredTexts) {
  // Content of only whitespace and a newline counts as empty.
  EXPECT_EQ(insert_chat_message(conn(), project_, AssistantScope::Keywords, ChatRole::User, " \n",
                                std::nullopt, kT1)
                .error()
                .message(),
            "invalid input: chat message is empty");
  // No project 999 exists, so the insert fails on a constraint and leaves no row.
  auto orphan = insert_chat_message(conn(), 999, AssistantScope::Keywords, ChatRole::Assistant,
                                    "hi", std::nullopt, kT1);
  ASSERT_FALSE(orphan);
  EXPECT_TRUE(orphan.error().is_constraint_violation());
  EXPECT_EQ(query_int(conn(), "SELECT count(*) FROM chat_messages"), 0);

  add("hello");
  // Turning off check constraints lets an unknown role be stored, so the read must fail on
  // converting it instead.
  ASSERT_TRUE(sql_of(conn()).execute_batch("PRAGMA ignore_check_constraints = ON"));
  ok(sql_of(conn()).execute("UPDATE chat_messages SET role = 'bot'"));
  EXPECT_EQ(
      recent_chat_messages(conn(), project_, AssistantScope::Keywords, true).error().message(),
      "database error: conversion failed at column 3: unknown ChatRole value 'bot'");
}

}  // namespace
}  // namespace storage::repos
