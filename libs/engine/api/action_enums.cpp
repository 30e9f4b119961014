#include "engine/api/action_enums.h"

#include <array>

namespace engine::api {
namespace {

using quor_core::json::Tag;

constexpr std::string_view kAddKinds[] = {"mine", "competitor"};
constexpr std::string_view kLocalizeScopes[] = {"markets", "all"};
constexpr std::string_view kCopyFields[] = {"description", "promotional_text"};
constexpr std::string_view kExportFormats[] = {"csv", "xlsx", "json"};
constexpr std::string_view kMcpClients[] = {"claude_code", "codex",          "opencode",
                                            "cursor",      "claude_desktop", "windsurf"};
constexpr std::string_view kAlertChannels[] = {"slack", "email"};
constexpr std::string_view kFeedbackKinds[] = {"bug", "idea"};

}  // namespace

EnumNames json_enum_names(Tag<AddKind>) {
  return kAddKinds;
}
EnumNames json_enum_names(Tag<LocalizeScope>) {
  return kLocalizeScopes;
}
EnumNames json_enum_names(Tag<CopyField>) {
  return kCopyFields;
}
EnumNames json_enum_names(Tag<ExportFormat>) {
  return kExportFormats;
}
EnumNames json_enum_names(Tag<McpClientId>) {
  return kMcpClients;
}
EnumNames json_enum_names(Tag<AlertChannelId>) {
  return kAlertChannels;
}
EnumNames json_enum_names(Tag<FeedbackKind>) {
  return kFeedbackKinds;
}

EnumNames popularity_source_names() {
  using quor_core::kPopularitySources;
  static const std::array<std::string_view, kPopularitySources.size()> kNames = {
      to_text(kPopularitySources[0]), to_text(kPopularitySources[1]),
      to_text(kPopularitySources[2])};
  return kNames;
}

std::expected<quor_core::PopularitySource, quor_core::json::JsonError> read_popularity_source(
    quor_core::json::Source& source) {
  const std::size_t index = TRY(quor_core::json::read_variant(source, popularity_source_names()));
  return quor_core::kPopularitySources[index];
}

}  // namespace engine::api
