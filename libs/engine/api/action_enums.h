#pragma once

// The enumerations that actions carry. On the wire each is one of its names
// (json_enum_names, in declaration order), given as a string or as an object
// whose one key is the name and whose value is null or {}. The choices the
// settings and the database hold too are quor-core's (quor-core/choices.h).
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "quor-core/choices.h"
#include "quor-core/json/record.h"
#include "quor-core/vocab.h"

namespace engine::api {

enum class AddKind : std::uint8_t { Mine, Competitor };
// The languages of the project's markets, or every listing language of the store.
enum class LocalizeScope : std::uint8_t { Markets, All };
enum class CopyField : std::uint8_t { Description, PromotionalText };
enum class ExportFormat : std::uint8_t { Csv, Xlsx, Json };
enum class McpClientId : std::uint8_t {
  ClaudeCode,
  Codex,
  Opencode,
  Cursor,
  ClaudeDesktop,
  Windsurf,
};
enum class AlertChannelId : std::uint8_t { Slack, Email };
enum class FeedbackKind : std::uint8_t { Bug, Idea };

using EnumNames = std::span<const std::string_view>;
EnumNames json_enum_names(quor_core::json::Tag<AddKind>);
EnumNames json_enum_names(quor_core::json::Tag<LocalizeScope>);
EnumNames json_enum_names(quor_core::json::Tag<CopyField>);
EnumNames json_enum_names(quor_core::json::Tag<ExportFormat>);
EnumNames json_enum_names(quor_core::json::Tag<McpClientId>);
EnumNames json_enum_names(quor_core::json::Tag<AlertChannelId>);
EnumNames json_enum_names(quor_core::json::Tag<FeedbackKind>);

// quor_core's PopularitySource by its names ("apple_ads", …): the `source`
// of the popularity actions and the tag of their credentials.
EnumNames popularity_source_names();
std::expected<quor_core::PopularitySource, quor_core::json::JsonError> read_popularity_source(
    quor_core::json::Source& source);

}  // namespace engine::api
