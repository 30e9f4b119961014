/*
 * Checks how assistant and console actions are read from JSON in two shapes. One is an object
 * tagged by its type key; the other is an array whose first element is the type and whose
 * remaining elements are the fields in order. Each ActionCase pairs the input text with either the
 * expected Action or the exact error message, and expect_actions runs the whole table. The cases
 * pin down which fault is reported when an input has several, how optional and null fields behave,
 * and how nested credentials carry their own store tag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

using quor_core::Store;
using Texts = std::vector<std::string>;

// Unknown keys are ignored, as the scope on assistant.clear shows. An absent actionIds differs
// from an empty list, and a given list keeps its order.
TEST(AssistantActions, AskClearApplyDismiss) {
  // The plain object, the object with ai null and the four-element array must all read back as
  // this same value.
  const AssistantAsk ask{
      .project_id = "3", .text = "Find", .scope = quor_core::AssistantScope::Keywords};
  // scope takes a plain name or a one-key map, ai takes a one-key map such as {"codex": null}, and
  // an empty text is kept. In array form the reported length counts the elements after the type:
  // two fields give length 2 against the four expected, and five give length 5.
  const std::vector<ActionCase> cases = {
      {R"({"type": "assistant.ask", "projectId": "3", "text": "Find", "scope": "keywords"})", ask},
      {R"({"type": "assistant.ask", "projectId": "3", "text": "Find", "scope": "keywords",
           "ai": null})",
       ask},
      {R"({"type": "assistant.ask", "projectId": "3", "text": "", "scope": {"optimizer": {}},
           "ai": {"codex": null}})",
       AssistantAsk{.project_id = "3",
                    .text = "",
                    .scope = quor_core::AssistantScope::Optimizer,
                    .ai = quor_core::AiProviderId::Codex}},
      {R"({"type": "assistant.ask", "projectId": "3", "text": "x", "scope": "listing"})",
       "unknown variant `listing`, expected `keywords` or `optimizer`"},
      {R"({"type": "assistant.ask", "projectId": "3", "text": "x", "scope": 0})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type": "assistant.ask", "projectId": "3"})", "missing field `text`"},
      // `ai` sorts first, so its fault is the one reported.
      {R"({"type": "assistant.ask", "projectId": 3, "ai": "gpt"})",
       "unknown variant `gpt`, expected one of `claude_code`, `codex`, `opencode`, `ollama`"},
      {R"(["assistant.ask", "3", "Find", "keywords"])", ask},
      {R"(["assistant.ask", "3", "hello"])",
       "invalid length 2, expected struct variant Action::AssistantAsk with 4 elements"},
      {R"(["assistant.ask", "3", "hello", "optimizer", null, 1])",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"type": "assistant.clear", "projectId": "3", "scope": "keywords"})",
       AssistantClear{.project_id = "3"}},
      {R"({"type": "assistant.apply", "projectId": "3", "messageId": "12"})",
       AssistantApply{.project_id = "3", .message_id = "12"}},
      {R"({"type": "assistant.apply", "projectId": "3", "messageId": "12", "actionIds": []})",
       AssistantApply{.project_id = "3", .message_id = "12", .action_ids = Texts{}}},
      {R"({"type": "assistant.apply", "projectId": "3", "messageId": "12",
           "actionIds": ["c2", "c1"]})",
       AssistantApply{.project_id = "3", .message_id = "12", .action_ids = Texts{"c2", "c1"}}},
      {R"({"type": "assistant.apply", "projectId": "3", "actionIds": "c1"})",
       R"(invalid type: string "c1", expected a sequence)"},
      {R"({"type": "assistant.apply", "projectId": "3", "messageId": "12", "actionIds": [1]})",
       "invalid type: integer `1`, expected a string"},
      {R"({"type": "assistant.dismiss", "projectId": "3"})", "missing field `messageId`"},
      {R"(["assistant.dismiss", "3", "12"])",
       AssistantDismiss{.project_id = "3", .message_id = "12"}},
      {R"(["assistant.dismiss", "3"])",
       "invalid length 1, expected struct variant Action::AssistantDismiss with 3 elements"},
  };
  expect_actions(cases);
}

// Wraps a store and its credentials as the expected ConsoleConnect, so each case can state its
// Action in one call.
Action connect(Store store, ConsoleCredentials credentials) {
  return ConsoleConnect{.store = store, .credentials = std::move(credentials)};
}

// The credentials object names its own store, either as a name or as index 0 for apple and 1 for
// google. Any other number, null or map is rejected there, and both names and keys are case
// sensitive.
TEST(ConsoleActions, CredentialsAreTaggedByTheirStore) {
  // Apple credentials need keyId, issuerId and privateKeyPem, with keyId reported first when
  // several are missing. A null label and keys that belong to the other store are ignored.
  const AppleConsoleCredentials apple{.key_id = "K", .issuer_id = "I", .private_key_pem = "P"};
  // For google a null packageNames is rejected outright, while duplicate package names and an
  // empty label are kept as given.
  const GoogleConsoleCredentials google{.service_account_json = "{}"};
  // An empty array or an object without its store key is reported as missing store. In array form
  // the first element is the store and the counted length is that of the remaining fields, so
  // apple accepts three or four fields and google rejects none.
  const std::vector<ActionCase> cases = {
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"store": "apple", "keyId": "K", "issuerId": "I",
                           "privateKeyPem": "P", "label": null, "serviceAccountJson": "x"}})",
       connect(Store::Apple, apple)},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"store": "apple", "keyId": "K", "privateKeyPem": "P"}})",
       "missing field `issuerId`"},
      {R"({"type": "console.connect", "store": "apple", "credentials": {"store": "apple"}})",
       "missing field `keyId`"},
      {R"({"type": "console.connect", "store": "google",
           "credentials": {"store": "google", "serviceAccountJson": "{}"}})",
       connect(Store::Google, google)},
      {R"({"type": "console.connect", "store": "google",
           "credentials": {"store": "google", "serviceAccountJson": "{}", "packageNames": null}})",
       "invalid type: null, expected a sequence"},
      {R"({"type": "console.connect", "store": "google",
           "credentials": {"store": "google", "serviceAccountJson": "{}",
                           "packageNames": ["a.b", 7]}})",
       "invalid type: integer `7`, expected a string"},
      {R"({"type": "console.connect", "store": "google",
           "credentials": {"store": 1, "serviceAccountJson": "{}", "packageNames": ["a", "a"],
                           "label": ""}})",
       connect(Store::Google,
               GoogleConsoleCredentials{
                   .service_account_json = "{}", .package_names = {"a", "a"}, .label = ""})},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"store": 0, "keyId": "K", "issuerId": "I", "privateKeyPem": "P"}})",
       connect(Store::Apple, apple)},
      {R"({"type": "console.connect", "store": "apple", "credentials": {"store": 2}})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"type": "console.connect", "store": "apple", "credentials": {"store": "Google"}})",
       "unknown variant `Google`, expected `apple` or `google`"},
      {R"({"type": "console.connect", "store": "apple", "credentials": {"store": null}})",
       "invalid type: null, expected variant identifier"},
      {R"({"type": "console.connect", "store": "apple", "credentials": {"store": -1}})",
       "invalid type: integer `-1`, expected variant identifier"},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"store": {"apple": null}}})",
       "invalid type: map, expected variant identifier"},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"Store": "apple", "keyId": "K", "issuerId": "I",
                           "privateKeyPem": "P"}})",
       "missing field `store`"},
      {R"({"type": "console.connect", "store": "apple", "credentials": []})",
       "missing field `store`"},
      {R"({"type": "console.connect", "store": "apple", "credentials": "x"})",
       R"(invalid type: string "x", expected internally tagged enum ConsoleCredentials)"},
      {R"({"type": "console.connect", "store": "apple", "credentials": null})",
       "invalid type: null, expected internally tagged enum ConsoleCredentials"},
      {R"({"type": "console.connect", "store": "apple", "credentials": ["google", "{}"]})",
       connect(Store::Apple, google)},
      {R"({"type": "console.connect", "store": "apple", "credentials": ["google"]})",
       "invalid length 0, expected struct variant ConsoleCredentials::Google with 3 elements"},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": ["apple", "K", "I"]})",
       "invalid length 2, expected struct variant ConsoleCredentials::Apple with 4 elements"},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": ["apple", "K", "I", "P"]})",
       connect(Store::Apple, apple)},
      {R"({"type": "console.connect", "store": "apple",
           "credentials": ["apple", "K", "I", "P", null, "x"]})",
       "invalid length 5, expected 4 elements in sequence"},
  };
  expect_actions(cases);
}

// The action-level store takes only a name or a map, unlike the credentials' tag, so the number 0
// is rejected there.
TEST(ConsoleActions, FaultsAreReportedTagFirst) {
  // accountId must be a string but may be empty, and console.test in array form takes exactly one
  // field.
  const std::vector<ActionCase> cases = {
      // The tag's fault wins over its fields', whatever the key order.
      {R"({"type": "console.connect", "store": "apple",
           "credentials": {"store": "amazon", "keyId": 5}})",
       "unknown variant `amazon`, expected `apple` or `google`"},
      // The credentials' fault wins over the action's `store`, whose key sorts later.
      {R"({"type": "console.connect", "store": "amazon", "credentials": {"store": "apple"}})",
       "missing field `keyId`"},
      {R"({"type": "console.connect", "store": "amazon",
           "credentials": {"store": "apple", "keyId": "K", "issuerId": "I",
                           "privateKeyPem": "P"}})",
       "unknown variant `amazon`, expected `apple` or `google`"},
      // The reader does not compare the two stores.
      {R"({"type": "console.connect", "store": "google",
           "credentials": {"store": "apple", "keyId": "K", "issuerId": "I",
                           "privateKeyPem": "P"}})",
       connect(Store::Google,
               AppleConsoleCredentials{.key_id = "K", .issuer_id = "I", .private_key_pem = "P"})},
      {R"({"type": "console.connect", "store": 0})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type": "console.connect", "store": "apple"})", "missing field `credentials`"},
      {R"({"type": "console.test", "accountId": 5})",
       "invalid type: integer `5`, expected a string"},
      {R"({"type": "console.disconnect", "accountId": ""})", ConsoleDisconnect{.account_id = ""}},
      {R"(["console.test", "5", "x"])", "invalid length 2, expected 1 element in sequence"},
  };
  expect_actions(cases);
}

}  // namespace
}  // namespace engine::api
