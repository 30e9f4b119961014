#pragma once

// One request of a user or an agent: an action of one of 63 kinds, each a
// record of its fields. The kinds stand in the order of their tags' table,
// the order in which the unknown-tag error lists them and the dispatcher's
// arms stand.
#include <string_view>
#include <variant>

#include "engine/api/action_assistant.h"
#include "engine/api/action_data.h"
#include "engine/api/action_integrations.h"
#include "engine/api/action_keywords.h"
#include "engine/api/action_optimizer.h"
#include "engine/api/action_optimizer_locales.h"
#include "engine/api/action_projects.h"
#include "engine/api/tagged_union.h"

namespace engine::api {

using Action = std::variant<
    ProjectAdd, ProjectAddAll, ProjectBrainstorm, ProjectUpdate, ProjectMarkets, ProjectMove,
    ProjectRemove, ProjectResync, FolderCreate, FolderRename, FolderRemove, KeywordAdd,
    KeywordUpdate, KeywordHide, KeywordRemove, KeywordLocalize, KeywordsSuggest, TermSet, CheckRun,
    PopularityFetch, OptimizerStart, OptimizerMore, OptimizerOptionAdd, OptimizerOptionUpdate,
    OptimizerOptionRemove, OptimizerChoose, OptimizerLocalize, OptimizerLocaleSet,
    OptimizerLocalePick, OptimizerClear, OptimizerPublish, OptimizerCopySet, OptimizerCopyRewrite,
    OptimizerExport, AssistantAsk, AssistantClear, AssistantApply, AssistantDismiss, ConsoleConnect,
    ConsoleTest, ConsoleDisconnect, PopularityConnect, PopularityDisconnect, JobStop, SettingsSave,
    ImportFile, ExportBoard, ExportHistory, AiSelect, AiTest, AlertsRead, AlertsClear,
    AlertChannelsSave, AlertChannelsTest, AnalyticsRefresh, AnalyticsConnect, CreativeSave,
    CreativeGenerate, McpInstall, McpUninstall, UpdatesCheck, UpdatesInstall, FeedbackSend>;

// The tags ("project.add" … "feedback.send") in kind order.
inline constexpr auto kActionTags = kAlternativeTags<Action>;

// The action's tag. Logs name an action by its tag alone: its fields may
// hold secrets.
inline std::string_view action_tag(const Action& action) {
  return kActionTags[action.index()];
}

}  // namespace engine::api
