#include "engine/api/action_union.h"

#include "engine/api/declaration_groups.h"
#include "engine/api/declaration_text.h"

namespace engine::api {
namespace {

// One field list per action, named after its tag.
constexpr Field kProjectAdd[] = {
    {"store", "Store"},
    {"appIdOrUrl", "string"},
    {"kind", "AddKind"},
    {"folderId", "string", kOptional},
    {"markets", "Array<string>", kOptional},
    {"brief", "string", kOptional},
};
constexpr Field kProjectAddAll[] = {{"store", "Store"}};
constexpr Field kProjectBrainstorm[] = {
    {"store", "Store"},
    {"brief", "string"},
    {"markets", "Array<string>", kOptional},
};
constexpr Field kProjectUpdate[] = {
    {"id", "string"},
    {"name", "string", kOptional},
    {"brief", "string", kOptional},
    {"autoCheck", "Schedule", kOptional},
};
constexpr Field kProjectMarkets[] = {{"id", "string"}, {"markets", "Array<string>"}};
constexpr Field kProjectMove[] = {
    {"id", "string"},
    // Sent as null to move the project out of its folder.
    {"folderId", "string | null"},
    {"beforeId", "string", kOptional},
};
constexpr Field kId[] = {{"id", "string"}};
constexpr Field kFolderCreate[] = {{"name", "string"}};
constexpr Field kFolderRename[] = {{"id", "string"}, {"name", "string"}};
constexpr Field kKeywordAdd[] = {
    {"projectId", "string"},
    {"label", "string"},
    {"localize", "boolean"},
    {"section", "KeywordSection"},
};
constexpr Field kKeywordUpdate[] = {{"id", "string"}, {"label", "string"}};
constexpr Field kKeywordHide[] = {{"id", "string"}, {"hidden", "boolean"}};
constexpr Field kKeywordLocalize[] = {{"id", "string"}, {"markets", "Array<string>", kOptional}};
constexpr Field kKeywordsSuggest[] = {
    {"projectId", "string"},
    {"count", "number", kOptional},
    {"hint", "string", kOptional},
};
constexpr Field kTermSet[] = {
    {"keywordId", "string"},
    {"market", "string"},
    {"phrase", "string"},
};
constexpr Field kCheckRun[] = {
    {"projectId", "string"},
    {"markets", "Array<string>", kOptional},
    {"force", "boolean", kOptional},
};
constexpr Field kPopularityFetch[] = {
    {"projectId", "string"},
    {"markets", "Array<string>", kOptional},
};
constexpr Field kOptimizerStart[] = {
    {"projectId", "string"},
    {"locale", "string"},
    {"directions", "string", kOptional},
    {"ai", "AiProviderId", kOptional},
};
constexpr Field kOptimizerMore[] = {
    {"projectId", "string"},
    {"count", "number"},
    {"directions", "string", kOptional},
};
constexpr Field kOptimizerOptionAdd[] = {
    {"projectId", "string"},
    {"listing", "Listing"},
    {"label", "string", kOptional},
};
constexpr Field kOptimizerOptionUpdate[] = {
    {"projectId", "string"},
    {"optionId", "string"},
    {"listing", "Listing"},
};
constexpr Field kOptimizerOptionRemove[] = {{"projectId", "string"}, {"optionId", "string"}};
constexpr Field kOptimizerChoose[] = {
    {"projectId", "string"},
    {"optionId", "string"},
    {"corePhrases", "Array<string>"},
};
constexpr Field kOptimizerLocalize[] = {
    {"projectId", "string"},
    {"locales", "Array<string>", kOptional},
    {"directions", "string", kOptional},
    {"remaining", "boolean", kOptional},
    {"scope", "LocalizeScope", kOptional},
};
constexpr Field kOptimizerLocaleSet[] = {
    {"projectId", "string"},
    {"locale", "string"},
    {"fields", "ListingPatch"},
};
constexpr Field kOptimizerLocalePick[] = {
    {"projectId", "string"},
    {"locale", "string"},
    {"keyword", "string"},
    {"phrase", "string"},
};
constexpr Field kProjectId[] = {{"projectId", "string"}};
constexpr Field kOptimizerPublish[] = {
    {"projectId", "string"},
    {"versionString", "string", kOptional},
};
constexpr Field kOptimizerCopySet[] = {
    {"projectId", "string"},
    {"description", "string", kOptional},
    {"promotionalText", "string", kOptional},
    {"publishDescription", "boolean", kOptional},
    {"publishPromotionalText", "boolean", kOptional},
    {"targetPhrases", "Array<string>", kOptional},
};
constexpr Field kOptimizerCopyRewrite[] = {
    {"projectId", "string"},
    {"fields", "Array<CopyField>", kOptional},
    {"directions", "string", kOptional},
    {"ai", "AiProviderId", kOptional},
};
constexpr Field kExport[] = {{"projectId", "string"}, {"format", "ExportFormat"}};
constexpr Field kAssistantAsk[] = {
    {"projectId", "string"},
    {"text", "string"},
    {"scope", "AssistantScope"},
    {"ai", "AiProviderId", kOptional},
};
constexpr Field kAssistantMessage[] = {
    {"projectId", "string"},
    {"messageId", "string"},
    {"actionIds", "Array<string>", kOptional},
};
constexpr Field kConsoleConnect[] = {
    {"store", "Store"},
    {"credentials", "ConsoleCredentials"},
};
constexpr Field kAccountId[] = {{"accountId", "string"}};
constexpr Field kPopularityConnect[] = {
    {"source", "PopularitySource"},
    {"credentials", "PopularityCredentials"},
};
constexpr Field kPopularityDisconnect[] = {{"source", "PopularitySource"}};
constexpr Field kJobStop[] = {{"jobId", "string"}};
constexpr Field kSettingsSave[] = {
    {"settings",
     "Partial<Settings>",
     kRequired,
     {" Partial `Settings`; unknown keys are rejected."}},
};
constexpr Field kImportFile[] = {
    {"path", "string"},
    {"format", "ImportFormat"},
    {"folderId", "string", kOptional},
    {"preview", "boolean", kOptional},
    {"projectId",
     "string",
     kOptional,
     {" Extension: add imported phrases as keywords of this project."}},
    {"store",
     "Store",
     kOptional,
     {" Extension: store the export describes (default: the project's, else apple)."}},
};
constexpr Field kAiSelect[] = {
    {"provider", "AiProviderId"},
    {"model", "string", kOptional},
    {"path",
     "string",
     kOptional,
     {" Pin one installed copy (a path from `ai_status` installations)."}},
};
constexpr Field kAiTest[] = {{"provider", "AiProviderId"}};
constexpr Field kAlertsRead[] = {{"ids", "Array<string>", kOptional}};
constexpr Field kAlertsChannelsSave[] = {
    {"slackWebhook", "string", kOptional},
    {"email", "boolean"},
    {"digest", "AlertDigest"},
};
constexpr Field kAlertsChannelsTest[] = {{"channel", "AlertChannelId"}};
constexpr Field kAnalyticsConnect[] = {{"projectId", "string"}, {"bucket", "string"}};
constexpr Field kCreativeSave[] = {
    {"projectId", "string"},
    {"captions", "Array<string>"},
    {"event", "CreativeEvent"},
};
constexpr Field kCreativeGenerate[] = {
    {"projectId", "string"},           {"captions", "number", kOptional},
    {"event", "boolean", kOptional},   {"directions", "string", kOptional},
    {"ai", "AiProviderId", kOptional},
};
constexpr Field kMcpClient[] = {{"client", "McpClientId"}};
constexpr Field kFeedbackSend[] = {
    {"kind", "FeedbackKind"},
    {"message", "string"},
    {"email", "string", kOptional},
    {"screenshot", "string", kOptional},
};

constexpr Variant kActions[] = {
    {"project.add", kProjectAdd},
    {"project.addAll", kProjectAddAll},
    {"project.brainstorm", kProjectBrainstorm},
    {"project.update", kProjectUpdate},
    {"project.markets", kProjectMarkets},
    {"project.move", kProjectMove},
    {"project.remove", kId},
    {"project.resync", kId},
    {"folder.create", kFolderCreate},
    {"folder.rename", kFolderRename},
    {"folder.remove", kId},
    {"keyword.add", kKeywordAdd},
    {"keyword.update", kKeywordUpdate},
    {"keyword.hide", kKeywordHide},
    {"keyword.remove", kId},
    {"keyword.localize", kKeywordLocalize},
    {"keywords.suggest", kKeywordsSuggest},
    {"term.set", kTermSet},
    {"check.run", kCheckRun},
    {"popularity.fetch", kPopularityFetch},
    {"optimizer.start", kOptimizerStart},
    {"optimizer.more", kOptimizerMore},
    {"optimizer.option.add", kOptimizerOptionAdd},
    {"optimizer.option.update", kOptimizerOptionUpdate},
    {"optimizer.option.remove", kOptimizerOptionRemove},
    {"optimizer.choose", kOptimizerChoose},
    {"optimizer.localize", kOptimizerLocalize},
    {"optimizer.locale.set", kOptimizerLocaleSet},
    {"optimizer.locale.pick", kOptimizerLocalePick},
    {"optimizer.clear", kProjectId},
    {"optimizer.publish", kOptimizerPublish},
    {"optimizer.copy.set", kOptimizerCopySet},
    {"optimizer.copy.rewrite", kOptimizerCopyRewrite},
    {"optimizer.export", kExport},
    {"assistant.ask", kAssistantAsk},
    {"assistant.clear", kProjectId},
    {"assistant.apply", kAssistantMessage},
    {"assistant.dismiss", kAssistantMessage},
    {"console.connect", kConsoleConnect},
    {"console.test", kAccountId},
    {"console.disconnect", kAccountId},
    {"popularity.connect", kPopularityConnect},
    {"popularity.disconnect", kPopularityDisconnect},
    {"job.stop", kJobStop},
    {"settings.save", kSettingsSave},
    {"import.file", kImportFile},
    {"export.board", kExport},
    {"export.history", kExport},
    {"ai.select", kAiSelect},
    {"ai.test", kAiTest},
    {"alerts.read", kAlertsRead},
    {"alerts.clear", {}},
    {"alerts.channels.save", kAlertsChannelsSave},
    {"alerts.channels.test", kAlertsChannelsTest},
    {"analytics.refresh", kProjectId},
    {"analytics.connect", kAnalyticsConnect},
    {"creative.save", kCreativeSave},
    {"creative.generate", kCreativeGenerate},
    {"mcp.install", kMcpClient},
    {"mcp.uninstall", kMcpClient},
    {"updates.check", {}},
    {"updates.install", {}},
    {"feedback.send", kFeedbackSend},
};

constexpr Declaration kAction = tagged_union("Action", "type", kActions);

// Every variant opens with this: the quoted tag key and the value's quote.
constexpr std::string_view kTagPrefix = "\"type\": \"";

}  // namespace

const Declaration& action_declaration() {
  return kAction;
}

std::string action_union_text() {
  return declaration_body(kAction);
}

std::vector<std::string> action_tags(std::string_view declaration_text) {
  const std::size_t start = declaration_text.find("export type Action =");
  if (start == std::string_view::npos) return {};
  // The declaration ends at its ";" and line feed; the line feeds of doc
  // blocks inside the union do not end it.
  std::string_view text = declaration_text.substr(start);
  text = text.substr(0, text.find(";\n"));

  std::vector<std::string> tags;
  std::size_t at = text.find(kTagPrefix);
  while (at != std::string_view::npos) {
    const std::size_t tag_start = at + kTagPrefix.size();
    const std::size_t next = text.find(kTagPrefix, tag_start);
    const std::string_view piece = text.substr(tag_start, next - tag_start);
    tags.emplace_back(piece.substr(0, piece.find('"')));
    at = next;
  }
  return tags;
}

}  // namespace engine::api
