#include "engine/base/api_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/error.h"
#include "libs/engine/tests/api_decl_json.h"
#include "libs/storage/tests/storage_fixture.h"
#include "popularity/error.h"

namespace engine {
namespace {

using storage::StorageError;

struct StorageCase {
  StorageError error;
  ErrorCode code;
  std::string message;
  bool logged;
};

TEST(ApiErrorFromStorage, MapsEachKindAndLogsOnlyStorageFailures) {
  const std::vector<StorageCase> cases = {
      // SQLITE_CONSTRAINT_UNIQUE (2067) and SQLITE_CONSTRAINT_FOREIGNKEY (787).
      {StorageError::Database{2067, "UNIQUE constraint failed: folders.name"}, ErrorCode::Conflict,
       "database error: UNIQUE constraint failed: folders.name", false},
      {StorageError::Database{787, "FOREIGN KEY constraint failed"}, ErrorCode::Conflict,
       "database error: FOREIGN KEY constraint failed", false},
      {StorageError::Conflict{"keyword 'x' already exists"}, ErrorCode::Conflict,
       "keyword 'x' already exists", false},
      {StorageError::not_found("project", 42), ErrorCode::NotFound, "project 42 not found", false},
      {StorageError::invalid("label must not be empty"), ErrorCode::InvalidInput,
       "label must not be empty", false},
      {StorageError::Database{1, "no such table: nope"}, ErrorCode::StorageError,
       "database error: no such table: nope", true},
      {StorageError::LockPoisoned{}, ErrorCode::StorageError, "database lock poisoned", true},
      {StorageError::Task{"joined"}, ErrorCode::StorageError, "background task failed: joined",
       true},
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

TEST(ApiErrorCode, EachCodeIsWrittenAsItsWireTextInADeclaredApiError) {
  const std::pair<ErrorCode, std::string_view> cases[] = {
      {ErrorCode::InvalidInput, "invalid_input"},
      {ErrorCode::NotFound, "not_found"},
      {ErrorCode::Conflict, "conflict"},
      {ErrorCode::StorageError, "storage_error"},
      {ErrorCode::Internal, "internal"},
      {ErrorCode::Cancelled, "cancelled"},
      {ErrorCode::Unsupported, "unsupported"},
      {ErrorCode::Unauthorized, "unauthorized"},
      {ErrorCode::RateLimited, "rate_limited"},
      {ErrorCode::StoreError, "store_error"},
      {ErrorCode::NetworkError, "network_error"},
      {ErrorCode::SecretStorageError, "secret_store_error"},
      {ErrorCode::AiNotConfigured, "ai_not_configured"},
      {ErrorCode::AiError, "ai_error"},
      {ErrorCode::ConsoleError, "console_error"},
      {ErrorCode::DeliveryFailed, "delivery_failed"},
      {ErrorCode::PopularityError, "popularity_error"},
      {ErrorCode::ConsoleNotConnected, "console_not_connected"},
      {ErrorCode::NotApproved, "not_approved"},
      {ErrorCode::ServerError, "server_error"},
      {ErrorCode::UpdateFailed, "update_failed"},
      {ErrorCode::UnknownCommand, "unknown_command"},
  };
  for (const auto& [code, text] : cases) {
    const nlohmann::json json = to_json(ApiError(code, "m"));
    EXPECT_EQ(json, (nlohmann::json{{"code", text}, {"message", "m"}}));
    EXPECT_TRUE(api::matches_declaration("ApiError", json)) << text;
  }
  // The page branches on codes: one outside the list is no ApiError.
  EXPECT_FALSE(api::matches_declaration(
      "ApiError", nlohmann::json{{"code", "unknown_thing"}, {"message", "m"}}));
}

TEST(ApiErrorFromJson, AddsThePositionOnlyWhenKnown) {
  EXPECT_EQ(ApiError::from_json({"expected value", 3, 7}),
            ApiError::invalid_input("expected value at line 3 column 7"));
  EXPECT_EQ(ApiError::from_json({"missing field `type`", 0, 0}),
            ApiError::invalid_input("missing field `type`"));
}

TEST(ApiErrorFromPopularity, KeepsTheTextAndPicksTheCodeByKind) {
  using popularity::PopularityError;
  const std::pair<PopularityError, ApiError> cases[] = {
      {PopularityError::NotConfigured{"x"},
       ApiError(ErrorCode::PopularityError, "not configured: x")},
      {PopularityError::Upstream{503, "busy"},
       ApiError(ErrorCode::PopularityError, "upstream error 503: busy")},
      {PopularityError::RateLimited{std::nullopt},
       ApiError(ErrorCode::RateLimited, "rate limited (retry after None)")},
      {PopularityError::InvalidInput{"x"}, ApiError(ErrorCode::InvalidInput, "invalid input: x")},
      {PopularityError::Unsupported{"x"}, ApiError(ErrorCode::Unsupported, "unsupported: x")},
      // A stopped fetch ends as every stopped job does.
      {PopularityError::Cancelled{}, ApiError(ErrorCode::Cancelled, "stopped")},
  };
  for (const auto& [error, expected] : cases) {
    EXPECT_EQ(ApiError::from_popularity(error), expected);
  }
}

TEST(ApiErrorFromAi, StoppedCallsAreCancelledAndFixableOnesSendTheUserToSetUp) {
  using ai::AiErrorKind;
  struct Case {
    AiErrorKind kind;
    ApiError expected;
  };
  // An "ai_error" carries its kind, which the page reads to choose the fix.
  const auto ai_error = [](AiErrorKind kind, std::string message,
                           std::optional<ErrorAction> action = std::nullopt) {
    ApiError error(ErrorCode::AiError, std::move(message), action);
    error.ai_kind = kind;
    return error;
  };
  const Case cases[] = {
      {AiErrorKind::Cancelled, ApiError(ErrorCode::Cancelled, "stopped")},
      {AiErrorKind::NotInstalled,
       ai_error(AiErrorKind::NotInstalled, "Codex isn't installed on this computer.",
                ErrorAction::SetupAi)},
      {AiErrorKind::NotSignedIn,
       ai_error(AiErrorKind::NotSignedIn, "Codex isn't signed in.", ErrorAction::SetupAi)},
      {AiErrorKind::ModelUnavailable,
       ai_error(AiErrorKind::ModelUnavailable,
                "The selected model isn't available in your Codex account or plan.",
                ErrorAction::SetupAi)},
      {AiErrorKind::UpdateRequired,
       ai_error(AiErrorKind::UpdateRequired,
                "This copy of Codex is too old for the selected model.", ErrorAction::SetupAi)},
      {AiErrorKind::RateLimited,
       ai_error(AiErrorKind::RateLimited, "Codex has reached its usage or rate limit for now.")},
      {AiErrorKind::TimedOut, ai_error(AiErrorKind::TimedOut, "Codex took too long to answer.")},
      {AiErrorKind::EmptyAnswer,
       ai_error(AiErrorKind::EmptyAnswer, "Codex sent back an empty answer, even after a retry.")},
      {AiErrorKind::Failed, ai_error(AiErrorKind::Failed, "Codex reported an error.")},
  };
  for (const auto& c : cases) {
    // The detail never reaches the user: it may hold what an agent printed.
    EXPECT_EQ(ApiError::from_ai(ai::AiError("token abc", ai::AiProviderId::Codex, c.kind)),
              c.expected);
  }
}

TEST(ApiErrorJson, WritesTheHintOnlyWhenSet) {
  nlohmann::json plain = to_json(ApiError::invalid_input("write a message first"));
  EXPECT_EQ(plain,
            (nlohmann::json{{"code", "invalid_input"}, {"message", "write a message first"}}));
  EXPECT_TRUE(api::matches_declaration("ApiError", plain));

  nlohmann::json hinted = to_json(
      ApiError(ErrorCode::AiNotConfigured, "No AI provider is set up.", ErrorAction::SetupAi));
  EXPECT_EQ(hinted.at("action"), "setup_ai");
  EXPECT_TRUE(api::matches_declaration("ApiError", hinted));

  // Refused console or advertising credentials carry the third hint; the
  // declaration must name it or the front end cannot handle it.
  nlohmann::json replace =
      to_json(ApiError(ErrorCode::ConsoleError, "key refused", ErrorAction::ReplaceKey));
  EXPECT_EQ(replace.at("action"), "replace_key");
  EXPECT_TRUE(api::matches_declaration("ApiError", replace));

  // An AI failure names its kind for the page.
  nlohmann::json model = to_json(ApiError::from_ai(
      ai::AiError("no access", ai::AiProviderId::Codex, ai::AiErrorKind::ModelUnavailable)));
  EXPECT_EQ(model,
            (nlohmann::json{
                {"code", "ai_error"},
                {"message", "The selected model isn't available in your Codex account or plan."},
                {"action", "setup_ai"},
                {"aiKind", "model_unavailable"}}));
  EXPECT_TRUE(api::matches_declaration("ApiError", model));
}

// The page chooses the fix of an AI failure by these texts: each kind has
// its own, declared in the union the page is typed with.
TEST(ApiErrorJson, WritesEachAiFailureKindAsItsWireText) {
  using ai::AiErrorKind;
  const std::pair<AiErrorKind, std::string_view> cases[] = {
      {AiErrorKind::NotInstalled, "not_installed"},
      {AiErrorKind::NotSignedIn, "not_signed_in"},
      {AiErrorKind::RateLimited, "rate_limited"},
      {AiErrorKind::TimedOut, "timed_out"},
      {AiErrorKind::InvalidOutput, "invalid_output"},
      {AiErrorKind::EmptyAnswer, "empty_answer"},
      {AiErrorKind::ModelUnavailable, "model_unavailable"},
      {AiErrorKind::UpdateRequired, "update_required"},
      {AiErrorKind::Failed, "failed"},
  };
  for (const auto& [kind, text] : cases) {
    const nlohmann::json json =
        to_json(ApiError::from_ai(ai::AiError("detail", ai::AiProviderId::Codex, kind)));
    EXPECT_EQ(json.at("aiKind"), text);
    EXPECT_TRUE(api::matches_declaration("ApiError", json)) << text;
  }
  EXPECT_EQ(to_text(AiErrorKind::Cancelled), "cancelled");
}

}  // namespace
}  // namespace engine
