/*
 * Checks how AI, alert, analytics, creative, MCP, update and feedback actions are read into
 * records or rejected. Each ActionCase pairs one JSON text with either the expected record or the
 * exact error text. The text takes one of two forms: an object with a "type" key, or an array with
 * the kind first and the fields after it in declared order. Each test builds a table of such cases
 * and hands it to expect_actions from action_cases.h, which the other action test files share.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using Texts = std::vector<std::string>;
using quor_core::AiProviderId;

// The error texts spell out the accepted provider, digest and channel names, so a change to any of
// those enumerations must be made in these strings as well.
TEST(IntegrationActions, AiAlertsAndAnalytics) {
  // Expected by both the object case and the array case that passes null for the webhook, so both
  // must read to a record with slack_webhook unset.
  const AlertChannelsSave daily{.email = true, .digest = quor_core::AlertDigest::Daily};
  // An explicit null for an optional field reads as if the field were left out. An empty array
  // gives a set, empty list, as in AlertsRead with ids = Texts{} rather than unset, and an empty
  // webhook string is kept as set. "cursor" is rejected as a provider here even though it is an
  // MCP client. In array form an optional slot cannot be skipped, so ["alerts.channels.save",
  // true, "daily"] puts true in the webhook slot and fails on type. An array that is too long
  // reports its field count after the tag against the declared count, as in ["alerts.read", null,
  // 1], which gives 2 against 1.
  const std::vector<ActionCase> cases = {
      {R"({"type": "ai.select", "provider": "codex", "model": null, "path": null})",
       AiSelect{.provider = AiProviderId::Codex}},
      {R"(["ai.select", "claude_code", "m", "/opt/x"])",
       AiSelect{.provider = AiProviderId::ClaudeCode, .model = "m", .path = "/opt/x"}},
      {R"({"type": "ai.select", "model": "m"})", "missing field `provider`"},
      {R"(["ai.test", "ollama"])", AiTest{.provider = AiProviderId::Ollama}},
      {R"({"type": "ai.test", "provider": "cursor"})",
       "unknown variant `cursor`, expected one of `claude_code`, `codex`, `opencode`, `ollama`"},
      {R"({"type": "alerts.read"})", AlertsRead{}},
      {R"({"type": "alerts.read", "ids": null})", AlertsRead{}},
      {R"({"type": "alerts.read", "ids": []})", AlertsRead{.ids = Texts{}}},
      {R"({"type": "alerts.read", "ids": [7]})", "invalid type: integer `7`, expected a string"},
      {R"(["alerts.read"])", AlertsRead{}},
      {R"(["alerts.read", null, 1])", "invalid length 2, expected 1 element in sequence"},
      {R"({"type": "alerts.channels.save", "email": true, "digest": "daily"})", daily},
      {R"({"type": "alerts.channels.save", "email": true, "digest": "daily",
           "slackWebhook": ""})",
       AlertChannelsSave{
           .slack_webhook = "", .email = true, .digest = quor_core::AlertDigest::Daily}},
      {R"({"type": "alerts.channels.save", "email": null, "digest": "daily"})",
       "invalid type: null, expected a boolean"},
      {R"({"type": "alerts.channels.save", "email": true, "digest": "weekly"})",
       "unknown variant `weekly`, expected `instant` or `daily`"},
      {R"({"type": "alerts.channels.save"})", "missing field `email`"},
      // Its optional first field keeps its place in the array form.
      {R"(["alerts.channels.save", null, true, "daily"])", daily},
      {R"(["alerts.channels.save"])",
       "invalid length 1, expected struct variant Action::AlertChannelsSave with 3 elements"},
      {R"(["alerts.channels.save", "https://hooks"])",
       "invalid length 1, expected struct variant Action::AlertChannelsSave with 3 elements"},
      {R"(["alerts.channels.save", "https://hooks", true])",
       "invalid length 2, expected struct variant Action::AlertChannelsSave with 3 elements"},
      {R"(["alerts.channels.save", true, "daily"])",
       "invalid type: boolean `true`, expected a string"},
      {R"({"type": "alerts.channels.test", "channel": "sms"})",
       "unknown variant `sms`, expected `slack` or `email`"},
      {R"(["alerts.channels.test", "email"])", AlertChannelsTest{.channel = AlertChannelId::Email}},
      {R"({"type": "analytics.refresh", "projectId": "3"})", AnalyticsRefresh{.project_id = "3"}},
      {R"({"type": "analytics.connect", "projectId": "3", "bucket": ""})",
       AnalyticsConnect{.project_id = "3", .bucket = ""}},
  };
  expect_actions(cases);
}

// Covers nested records, count fields and enumeration values given in map form, plus the order in
// which errors are reported when several things are wrong.
TEST(IntegrationActions, CreativeMcpUpdatesAndFeedback) {
  // This is what the first case reads to: the extra "title" key in the nested event object is
  // ignored rather than rejected.
  const CreativeEvent blank{.name = "", .short_description = "", .long_description = ""};
  // CreativeEvent reads from an object or a three-element array; null or a shorter array is
  // rejected with the struct's name. With only "event": {} the nested record's missing `name` is
  // reported, not the action's missing projectId. In creative.generate, captions is a u32 count,
  // so -1 and [] fail. An enumeration also reads from a one-key map whose value is null, so
  // {"cursor": null} works and {"cursor": true} fails as not a unit. With both email and kind
  // wrong, the email error comes first because email comes first in the text, even though kind
  // comes first in the array order.
  const std::vector<ActionCase> cases = {
      {R"({"type": "creative.save", "projectId": "3", "captions": [],
           "event": {"name": "", "shortDescription": "", "longDescription": "", "title": 1}})",
       CreativeSave{.project_id = "3", .captions = {}, .event = blank}},
      {R"(["creative.save", "3", ["a", "b"], ["N", "S", "L"]])",
       CreativeSave{.project_id = "3",
                    .captions = {"a", "b"},
                    .event = {.name = "N", .short_description = "S", .long_description = "L"}}},
      {R"({"type": "creative.save", "projectId": "3", "captions": [],
           "event": {"name": "", "shortDescription": ""}})",
       "missing field `longDescription`"},
      {R"({"type": "creative.save", "projectId": "3", "captions": [], "event": null})",
       "invalid type: null, expected struct CreativeEvent"},
      {R"({"type": "creative.save", "projectId": "3", "captions": [], "event": ["N", "S"]})",
       "invalid length 2, expected struct CreativeEvent with 3 elements"},
      {R"({"type": "creative.save", "projectId": "3", "captions": 5, "event": []})",
       "invalid type: integer `5`, expected a sequence"},
      {R"({"type": "creative.save", "event": {}})", "missing field `name`"},
      {R"({"type": "creative.save", "event": []})",
       "invalid length 0, expected struct CreativeEvent with 3 elements"},
      {R"({"type": "creative.generate", "projectId": "3"})", CreativeGenerate{.project_id = "3"}},
      {R"({"type": "creative.generate", "projectId": "3", "captions": 5, "event": true})",
       CreativeGenerate{.project_id = "3", .captions = 5, .event = true}},
      {R"({"type": "creative.generate", "projectId": 3, "captions": -1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"type": "creative.generate", "projectId": "3", "captions": []})",
       "invalid type: sequence, expected u32"},
      {R"({"type": "creative.generate", "projectId": "3", "ai": "gpt"})",
       "unknown variant `gpt`, expected one of `claude_code`, `codex`, `opencode`, `ollama`"},
      {R"({"type": "mcp.install", "client": "claude"})",
       "unknown variant `claude`, expected one of `claude_code`, `codex`, `opencode`, `cursor`, "
       "`claude_desktop`, `windsurf`"},
      {R"({"type": "mcp.install", "client": {"cursor": null}})",
       McpInstall{.client = McpClientId::Cursor}},
      {R"({"type": "mcp.install", "client": {"cursor": true}})",
       "invalid type: boolean `true`, expected unit"},
      {R"(["mcp.uninstall", "claude_desktop"])",
       McpUninstall{.client = McpClientId::ClaudeDesktop}},
      {R"(["mcp.uninstall", "codex", "x"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["updates.check"])", UpdatesCheck{}},
      {R"({"type": "updates.install"})", UpdatesInstall{}},
      {R"({"type": "feedback.send", "kind": "feature", "message": "m"})",
       "unknown variant `feature`, expected `bug` or `idea`"},
      {R"({"type": "feedback.send", "kind": "", "message": "m"})",
       "unknown variant ``, expected `bug` or `idea`"},
      {R"({"type": "feedback.send", "kind": null, "message": "m"})",
       "invalid type: null, expected string or map"},
      {R"({"type": "feedback.send", "kind": "idea", "message": ""})",
       FeedbackSend{.kind = FeedbackKind::Idea, .message = ""}},
      {R"({"type": "feedback.send"})", "missing field `kind`"},
      {R"({"type": "feedback.send", "kind": "bug"})", "missing field `message`"},
      {R"({"type": "feedback.send", "email": 1, "kind": 2})",
       "invalid type: integer `1`, expected a string"},
      {R"(["feedback.send", "bug"])",
       "invalid length 1, expected struct variant Action::FeedbackSend with 4 elements"},
      {R"(["feedback.send", "bug", "m", "a@b", "data:x"])",
       FeedbackSend{
           .kind = FeedbackKind::Bug, .message = "m", .email = "a@b", .screenshot = "data:x"}},
  };
  // The array-form feedback cases above show that the message for a short array quotes all 4
  // fields even when only message is missing, while optional trailing fields may be left off.
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
