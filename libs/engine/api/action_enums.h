#pragma once

// The enumerations that actions carry. On the wire each is one of its names
// (k…Names, which json_enum_names and the declaration read, in declaration
// order), given as a string or as an object whose one key is the name and
// whose value is null or {}. The choices the settings and the database hold
// too are quor-core's (quor-core/choices.h); the enumerations of the
// records the engine writes are named in engine/api/record_enums.h.
#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "quor-core/choices.h"
#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::api {

enum class AddKind : std::uint8_t { Mine, Competitor };
inline constexpr std::array<std::string_view, 2> kAddKindNames = {"mine", "competitor"};
// The languages of the project's markets, or every listing language of the store.
enum class LocalizeScope : std::uint8_t { Markets, All };
inline constexpr std::array<std::string_view, 2> kLocalizeScopeNames = {"markets", "all"};
enum class CopyField : std::uint8_t { Description, PromotionalText };
inline constexpr std::array<std::string_view, 2> kCopyFieldNames = {"description",
                                                                    "promotional_text"};
enum class ExportFormat : std::uint8_t { Csv, Xlsx, Json };
inline constexpr std::array<std::string_view, 3> kExportFormatNames = {"csv", "xlsx", "json"};
enum class McpClientId : std::uint8_t {
  ClaudeCode,
  Codex,
  Opencode,
  Cursor,
  ClaudeDesktop,
  Windsurf,
};
// A step of an AI provider's set-up checklist, as the page names it.
enum class AiSetupStepId : std::uint8_t { Install, SignIn, Finish };
inline constexpr std::array<std::string_view, 3> kAiSetupStepIdNames = {"install", "sign_in",
                                                                        "finish"};
inline constexpr std::array<std::string_view, 6> kMcpClientIdNames = {
    "claude_code", "codex", "opencode", "cursor", "claude_desktop", "windsurf"};
enum class AlertChannelId : std::uint8_t { Slack, Email };
inline constexpr std::array<std::string_view, 2> kAlertChannelIdNames = {"slack", "email"};
enum class FeedbackKind : std::uint8_t { Bug, Idea };
inline constexpr std::array<std::string_view, 2> kFeedbackKindNames = {"bug", "idea"};

using EnumNames = std::span<const std::string_view>;
EnumNames json_enum_names(quor_core::json::Tag<AddKind>);
EnumNames json_enum_names(quor_core::json::Tag<LocalizeScope>);
EnumNames json_enum_names(quor_core::json::Tag<CopyField>);
EnumNames json_enum_names(quor_core::json::Tag<ExportFormat>);
EnumNames json_enum_names(quor_core::json::Tag<McpClientId>);
EnumNames json_enum_names(quor_core::json::Tag<AiSetupStepId>);
EnumNames json_enum_names(quor_core::json::Tag<AlertChannelId>);
EnumNames json_enum_names(quor_core::json::Tag<FeedbackKind>);

// quor_core's PopularitySource by its names ("apple_ads", …): the `source`
// of the popularity actions and the tag of their credentials.
EnumNames popularity_source_names();
std::expected<quor_core::PopularitySource, quor_core::json::JsonError> read_popularity_source(
    quor_core::json::Source& source);

}  // namespace engine::api
