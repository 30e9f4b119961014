#pragma once

// One request of a user or an agent: an action of one of 63 kinds, each a
// record of its fields. The kinds stand in the order of their tags' table,
// the order in which the unknown-tag error lists them and the dispatcher's
// arms stand.
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/api/action_assistant.h"
#include "engine/api/action_data.h"
#include "engine/api/action_integrations.h"
#include "engine/api/action_keywords.h"
#include "engine/api/action_optimizer.h"
#include "engine/api/action_optimizer_locales.h"
#include "engine/api/action_projects.h"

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

namespace detail {

template <std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> tags_in_kind_order(std::index_sequence<I...>) {
  return {std::variant_alternative_t<I, Action>::kTag...};
}

}  // namespace detail

// The tags ("project.add" … "feedback.send") in kind order.
inline constexpr auto kActionTags =
    detail::tags_in_kind_order(std::make_index_sequence<std::variant_size_v<Action>>());

// The action's tag. Logs name an action by its tag alone: its fields may
// hold secrets.
inline std::string_view action_tag(const Action& action) {
  return kActionTags[action.index()];
}

}  // namespace engine::api
