// Every kind, each field given, read from its object form and from the array
// form built from it in declaration order: both give the same record.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_reader.h"
#include "libs/engine/tests/action_cases.h"

namespace engine::api {
namespace {

namespace json = quor_core::json;

// One object per kind, in kind order, every field given.
constexpr std::string_view kFullActions[] = {
    R"({"type": "project.add", "store": "google", "appIdOrUrl": "a", "kind": "competitor",
        "folderId": "f", "markets": ["us"], "brief": "b"})",
    R"({"type": "project.addAll", "store": "google"})",
    R"({"type": "project.brainstorm", "store": "google", "brief": "b", "markets": ["us"]})",
    R"({"type": "project.update", "id": "1", "name": "n", "brief": "b", "autoCheck": "monthly"})",
    R"({"type": "project.markets", "id": "1", "markets": ["us", "de"]})",
    R"({"type": "project.move", "id": "1", "folderId": "f", "beforeId": "2"})",
    R"({"type": "project.remove", "id": "1"})",
    R"({"type": "project.resync", "id": "1"})",
    R"({"type": "folder.create", "name": "n"})",
    R"({"type": "folder.rename", "id": "1", "name": "n"})",
    R"({"type": "folder.remove", "id": "1"})",
    R"({"type": "keyword.add", "projectId": "1", "label": "l", "localize": true,
        "section": "idea"})",
    R"({"type": "keyword.update", "id": "1", "label": "l"})",
    R"({"type": "keyword.hide", "id": "1", "hidden": true})",
    R"({"type": "keyword.remove", "id": "1"})",
    R"({"type": "keyword.localize", "id": "1", "markets": ["de"]})",
    R"({"type": "keywords.suggest", "projectId": "1", "count": 5, "hint": "h"})",
    R"({"type": "term.set", "keywordId": "1", "market": "de", "phrase": "p"})",
    R"({"type": "check.run", "projectId": "1", "markets": ["de"], "force": false})",
    R"({"type": "popularity.fetch", "projectId": "1", "markets": ["de"]})",
    R"({"type": "optimizer.start", "projectId": "1", "locale": "en-US", "directions": "d",
        "ai": "opencode"})",
    R"({"type": "optimizer.more", "projectId": "1", "count": 3, "directions": "d"})",
    R"({"type": "optimizer.option.add", "projectId": "1",
        "listing": {"locale": "en-US", "title": "t"}, "label": "l"})",
    R"({"type": "optimizer.option.update", "projectId": "1", "optionId": "o",
        "listing": ["en-US", "t", "s", "k", "sd", "d", "p"]})",
    R"({"type": "optimizer.option.remove", "projectId": "1", "optionId": "o"})",
    R"({"type": "optimizer.choose", "projectId": "1", "optionId": "o", "corePhrases": ["c"]})",
    R"({"type": "optimizer.localize", "projectId": "1", "locales": ["fr-FR"], "directions": "d",
        "remaining": true, "scope": "markets"})",
    R"({"type": "optimizer.locale.set", "projectId": "1", "locale": "fr-FR",
        "fields": {"promotionalText": "p"}})",
    R"({"type": "optimizer.locale.pick", "projectId": "1", "locale": "fr-FR", "keyword": "k",
        "phrase": "p"})",
    R"({"type": "optimizer.clear", "projectId": "1"})",
    R"({"type": "optimizer.publish", "projectId": "1", "versionString": "2.0"})",
    R"({"type": "optimizer.copy.set", "projectId": "1", "description": "d",
        "promotionalText": "p", "publishDescription": true, "publishPromotionalText": false,
        "targetPhrases": ["t"]})",
    R"({"type": "optimizer.copy.rewrite", "projectId": "1", "fields": ["description"],
        "directions": "d", "ai": "claude_code"})",
    R"({"type": "optimizer.export", "projectId": "1", "format": "json"})",
    R"({"type": "assistant.ask", "projectId": "1", "text": "t", "scope": "optimizer",
        "ai": "codex"})",
    R"({"type": "assistant.clear", "projectId": "1"})",
    R"({"type": "assistant.apply", "projectId": "1", "messageId": "m", "actionIds": ["a"]})",
    R"({"type": "assistant.dismiss", "projectId": "1", "messageId": "m", "actionIds": ["a"]})",
    R"({"type": "console.connect", "store": "google",
        "credentials": {"store": "google", "serviceAccountJson": "{}", "packageNames": ["a"],
                        "label": "l"}})",
    R"({"type": "console.test", "accountId": "1"})",
    R"({"type": "console.disconnect", "accountId": "1"})",
    R"({"type": "popularity.connect", "source": "google_ads_planner",
        "credentials": {"source": "google_ads_planner", "developerToken": "d",
                        "customerId": "c", "refreshToken": "r", "oauthClientId": "i",
                        "oauthClientSecret": "s", "loginCustomerId": "l"}})",
    R"({"type": "popularity.disconnect", "source": "apple_ads"})",
    R"({"type": "job.stop", "jobId": "1"})",
    R"({"type": "settings.save", "settings": {"theme": "dark"}})",
    R"({"type": "import.file", "path": "p", "format": "astro", "folderId": "f",
        "preview": false, "projectId": "1", "store": "google"})",
    R"({"type": "export.board", "projectId": "1", "format": "xlsx"})",
    R"({"type": "export.history", "projectId": "1", "format": "csv"})",
    R"({"type": "ai.select", "provider": "ollama", "model": "m", "path": "p"})",
    R"({"type": "ai.test", "provider": "codex"})",
    R"({"type": "alerts.read", "ids": ["a"]})",
    R"({"type": "alerts.clear"})",
    R"({"type": "alerts.channels.save", "slackWebhook": "w", "email": false,
        "digest": "instant"})",
    R"({"type": "alerts.channels.test", "channel": "slack"})",
    R"({"type": "analytics.refresh", "projectId": "1"})",
    R"({"type": "analytics.connect", "projectId": "1", "bucket": "b"})",
    R"({"type": "creative.save", "projectId": "1", "captions": ["c"],
        "event": {"name": "n", "shortDescription": "s", "longDescription": "l"}})",
    R"({"type": "creative.generate", "projectId": "1", "captions": 2, "event": false,
        "directions": "d", "ai": "ollama"})",
    R"({"type": "mcp.install", "client": "windsurf"})",
    R"({"type": "mcp.uninstall", "client": "opencode"})",
    R"({"type": "updates.check"})",
    R"({"type": "updates.install"})",
    R"({"type": "feedback.send", "kind": "idea", "message": "m", "email": "e",
        "screenshot": "s"})",
};

// For each kind, the full object is read both as written and as an array built from it, taking the
// type tag and then each value in the reader's declared field order. The two records must be
// equal, and the variant must sit at the kind's index. kFullActions must therefore list one entry
// per kind, in kActionTags order, with every field present.
TEST(ActionKinds, EveryKindReadsFromItsObjectAndArrayForms) {
  // Keeps kFullActions[kind] in range for every tag, and fails at once when a kind is added to the
  // tag list without a full object here.
  ASSERT_EQ(std::size(kFullActions), kActionTags.size());
  // Descriptors come in variant order, so records[kind] describes the same kind as
  // kActionTags[kind].
  const auto records = records_of<Action>();
  for (std::size_t kind = 0; kind < kActionTags.size(); ++kind) {
    SCOPED_TRACE(kActionTags[kind]);
    // nlohmann::json::parse throws on malformed text, so a broken entry fails the test at this
    // point.
    const nlohmann::json object = nlohmann::json::parse(kFullActions[kind]);
    // The array form starts with the same tag value the object carries under "type".
    nlohmann::json array = nlohmann::json::array({object["type"]});
    // nlohmann's at throws when a declared key is absent, so an entry missing one of its kind's
    // fields fails here, before anything is read.
    for (const json::Field& field : records[kind]->fields) array.push_back(object.at(field.key));
    // Every key of the object is a field: nothing was left out.
    EXPECT_EQ(array.size(), object.size());

    // Each result holds either the action or an error text; error() supplies the message printed
    // when the reading fails.
    const auto from_object = read_action(object);
    const auto from_array = read_action(array);
    // An ASSERT failure returns from the whole test body, so kinds after the first failing one are
    // not checked in that run.
    ASSERT_TRUE(from_object.has_value()) << from_object.error();
    ASSERT_TRUE(from_array.has_value()) << from_array.error();
    // Confirms that the tag picked the variant whose position in Action matches the tag's position
    // in kActionTags.
    EXPECT_EQ(from_object->index(), kind);
    // Compares whole records, so every field, including nested listings, credentials, patches and
    // enumeration values, must read the same from both forms.
    EXPECT_TRUE(*from_object == *from_array);
  }
}

}  // namespace
}  // namespace engine::api
