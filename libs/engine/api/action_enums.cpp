/*
 * Maps each action enumeration to its wire names for the JSON reader, and reads quor-core's
 * PopularitySource by name, turning the matched name's index back into the enumerator at that
 * index.
 */
#include "engine/api/action_enums.h"

#include <array>

namespace engine::api {
namespace {

using quor_core::json::Tag;

}  // namespace

EnumNames json_enum_names(Tag<AddKind>) {
  return kAddKindNames;
}
EnumNames json_enum_names(Tag<LocalizeScope>) {
  return kLocalizeScopeNames;
}
EnumNames json_enum_names(Tag<CopyField>) {
  return kCopyFieldNames;
}
EnumNames json_enum_names(Tag<ExportFormat>) {
  return kExportFormatNames;
}
EnumNames json_enum_names(Tag<McpClientId>) {
  return kMcpClientIdNames;
}

EnumNames json_enum_names(Tag<AiSetupStepId>) {
  return kAiSetupStepIdNames;
}
EnumNames json_enum_names(Tag<AlertChannelId>) {
  return kAlertChannelIdNames;
}
EnumNames json_enum_names(Tag<FeedbackKind>) {
  return kFeedbackKindNames;
}

EnumNames popularity_source_names() {
  using quor_core::kPopularitySources;
  // Built once, on the first call, from the enumerators' own texts, so name i matches
  // kPopularitySources[i].
  static const std::array<std::string_view, kPopularitySources.size()> kNames = {
      to_text(kPopularitySources[0]), to_text(kPopularitySources[1]),
      to_text(kPopularitySources[2])};
  return kNames;
}

std::expected<quor_core::PopularitySource, quor_core::json::JsonError> read_popularity_source(
    quor_core::json::Source& source) {
  // TRY hands a failed read's JsonError back to the caller; a match at index 1 yields
  // kPopularitySources[1].
  const std::size_t index = TRY(quor_core::json::read_variant(source, popularity_source_names()));
  return quor_core::kPopularitySources[index];
}

}  // namespace engine::api
