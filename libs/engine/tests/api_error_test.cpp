#include "engine/api_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"
#include "libs/storage/tests/storage_fixture.h"

namespace engine {
namespace {

using storage::StorageError;

struct StorageCase {
  StorageError error;
  std::string code;
  std::string message;
  bool logged;
};

TEST(ApiErrorFromStorage, MapsEachKindAndLogsOnlyStorageFailures) {
  const std::vector<StorageCase> cases = {
      // SQLITE_CONSTRAINT_UNIQUE (2067) and SQLITE_CONSTRAINT_FOREIGNKEY (787).
      {StorageError::Database{2067, "UNIQUE constraint failed: folders.name"}, "conflict",
       "database error: UNIQUE constraint failed: folders.name", false},
      {StorageError::Database{787, "FOREIGN KEY constraint failed"}, "conflict",
       "database error: FOREIGN KEY constraint failed", false},
      {StorageError::Conflict{"keyword 'x' already exists"}, "conflict",
       "keyword 'x' already exists", false},
      {StorageError::not_found("project", 42), "not_found", "project 42 not found", false},
      {StorageError::invalid("label must not be empty"), "invalid_input", "label must not be empty",
       false},
      {StorageError::Database{1, "no such table: nope"}, "storage_error",
       "database error: no such table: nope", true},
      {StorageError::LockPoisoned{}, "storage_error", "database lock poisoned", true},
      {StorageError::Task{"joined"}, "storage_error", "background task failed: joined", true},
  };
  for (const auto& c : cases) {
    storage::testing::LogCapture logs;
    ApiError error = ApiError::from_storage(c.error);
    EXPECT_EQ(error, ApiError(c.code, c.message)) << c.message;
    auto records = logs.with_message("storage failure");
    ASSERT_EQ(records.size(), c.logged ? 1u : 0u) << c.message;
    if (c.logged) {
      EXPECT_EQ(records[0].target, "engine::api::error");
      EXPECT_EQ(storage::testing::field(records[0], "error"), c.message);
    }
  }
}

TEST(ApiErrorFromJson, AddsThePositionOnlyWhenKnown) {
  EXPECT_EQ(ApiError::from_json({"expected value", 3, 7}),
            ApiError::invalid_input("expected value at line 3 column 7"));
  EXPECT_EQ(ApiError::from_json({"missing field `type`", 0, 0}),
            ApiError::invalid_input("missing field `type`"));
}

TEST(ApiErrorJson, WritesTheHintOnlyWhenSet) {
  nlohmann::json plain = to_json(ApiError::invalid_input("write a message first"));
  EXPECT_EQ(plain,
            (nlohmann::json{{"code", "invalid_input"}, {"message", "write a message first"}}));
  EXPECT_TRUE(api::matches_declaration("ApiError", plain));

  nlohmann::json hinted =
      to_json(ApiError("ai_not_configured", "No AI provider is set up.", ErrorAction::SetupAi));
  EXPECT_EQ(hinted.at("action"), "setup_ai");
  EXPECT_TRUE(api::matches_declaration("ApiError", hinted));

  // Refused console or advertising credentials carry the third hint; the
  // declaration must name it or the front end cannot handle it.
  nlohmann::json replace =
      to_json(ApiError("console_error", "key refused", ErrorAction::ReplaceKey));
  EXPECT_EQ(replace.at("action"), "replace_key");
  EXPECT_TRUE(api::matches_declaration("ApiError", replace));
}

}  // namespace
}  // namespace engine
