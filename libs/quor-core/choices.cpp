/*
 * Gives the record reader the name tables of the choice enums, with one overload per enum. Each
 * span views the constant array, whose names are in declaration order, so a name's index matches
 * its enumerator's position.
 */
#include "quor-core/choices.h"

#include "quor-core/json/record.h"

namespace quor_core {

std::span<const std::string_view> json_enum_names(json::Tag<CheckSchedule>) {
  return kCheckScheduleNames;
}
std::span<const std::string_view> json_enum_names(json::Tag<KeywordSection>) {
  return kKeywordSectionNames;
}
std::span<const std::string_view> json_enum_names(json::Tag<ImportFormat>) {
  return kImportFormatNames;
}
std::span<const std::string_view> json_enum_names(json::Tag<AlertDigest>) {
  return kAlertDigestNames;
}
std::span<const std::string_view> json_enum_names(json::Tag<AiProviderId>) {
  return kAiProviderIdNames;
}
std::span<const std::string_view> json_enum_names(json::Tag<AssistantScope>) {
  return kAssistantScopeNames;
}

}  // namespace quor_core
