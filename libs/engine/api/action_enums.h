#pragma once

// The enumerations that actions carry. On the wire each is one of its names
// (json_enum_names, in declaration order), given as a string or as an object
// whose one key is the name and whose value is null or {}.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::api {

enum class AddKind : std::uint8_t { Mine, Competitor };
// How often a project is checked on its own; Inherit takes the app's default.
enum class Schedule : std::uint8_t { Inherit, Off, Daily, Weekly, Biweekly, Monthly };
enum class KeywordSection : std::uint8_t { Listing, Idea };
enum class AiProviderId : std::uint8_t { ClaudeCode, Codex, Opencode, Ollama };
// The languages of the project's markets, or every listing language of the store.
enum class LocalizeScope : std::uint8_t { Markets, All };
enum class CopyField : std::uint8_t { Description, PromotionalText };
enum class ExportFormat : std::uint8_t { Csv, Xlsx, Json };
enum class AssistantScope : std::uint8_t { Keywords, Optimizer };
enum class ImportFormat : std::uint8_t { Astro, Csv };
enum class McpClientId : std::uint8_t {
  ClaudeCode,
  Codex,
  Opencode,
  Cursor,
  ClaudeDesktop,
  Windsurf,
};
enum class AlertDigest : std::uint8_t { Instant, Daily };
enum class AlertChannelId : std::uint8_t { Slack, Email };
enum class FeedbackKind : std::uint8_t { Bug, Idea };

using EnumNames = std::span<const std::string_view>;
EnumNames json_enum_names(quor_core::json::Tag<AddKind>);
EnumNames json_enum_names(quor_core::json::Tag<Schedule>);
EnumNames json_enum_names(quor_core::json::Tag<KeywordSection>);
EnumNames json_enum_names(quor_core::json::Tag<AiProviderId>);
EnumNames json_enum_names(quor_core::json::Tag<LocalizeScope>);
EnumNames json_enum_names(quor_core::json::Tag<CopyField>);
EnumNames json_enum_names(quor_core::json::Tag<ExportFormat>);
EnumNames json_enum_names(quor_core::json::Tag<AssistantScope>);
EnumNames json_enum_names(quor_core::json::Tag<ImportFormat>);
EnumNames json_enum_names(quor_core::json::Tag<McpClientId>);
EnumNames json_enum_names(quor_core::json::Tag<AlertDigest>);
EnumNames json_enum_names(quor_core::json::Tag<AlertChannelId>);
EnumNames json_enum_names(quor_core::json::Tag<FeedbackKind>);

// quor_core's PopularitySource by its names ("apple_ads", …): the `source`
// of the popularity actions and the tag of their credentials.
EnumNames popularity_source_names();
std::expected<quor_core::PopularitySource, quor_core::json::JsonError> read_popularity_source(
    quor_core::json::Source& source);

}  // namespace engine::api
