/*
 * Declares the records of the assistant actions and the console account actions. Each record has
 * its tag and memberwise equality. The file also declares the per-kind json_record and
 * record_fields lookups, which are defined over one field table per kind. Optional members start
 * out empty, so a record built without them compares equal only to another that also lacks them.
 */
#pragma once

// The assistant's actions and the developer-console account actions.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_credentials.h"
#include "engine/api/action_enums.h"
#include "engine/api/declaration.h"

namespace engine::api {

// scope starts as Keywords and ai as none. The defaulted == compares every member, so two asks
// that differ only in provider are unequal.
struct AssistantAsk {
  static constexpr std::string_view kTag = "assistant.ask";
  std::string project_id;
  std::string text;  // as typed; the dispatcher refuses an empty message
  quor_core::AssistantScope scope = quor_core::AssistantScope::Keywords;
  std::optional<quor_core::AiProviderId> ai{};  // none: the provider of the settings
  friend bool operator==(const AssistantAsk&, const AssistantAsk&) = default;
};

struct AssistantClear {
  static constexpr std::string_view kTag = "assistant.clear";
  std::string project_id;
  friend bool operator==(const AssistantClear&, const AssistantClear&) = default;
};

// An empty vector of ids is present and so differs from none under ==. Dismiss below has the same
// shape.
struct AssistantApply {
  static constexpr std::string_view kTag = "assistant.apply";
  std::string project_id;
  std::string message_id;
  std::optional<std::vector<std::string>> action_ids{};  // none: every change of the message
  friend bool operator==(const AssistantApply&, const AssistantApply&) = default;
};

struct AssistantDismiss {
  static constexpr std::string_view kTag = "assistant.dismiss";
  std::string project_id;
  std::string message_id;
  std::optional<std::vector<std::string>> action_ids{};  // none: every change of the message
  friend bool operator==(const AssistantDismiss&, const AssistantDismiss&) = default;
};

// `store` is not compared with the credentials' own store here.
struct ConsoleConnect {
  static constexpr std::string_view kTag = "console.connect";
  // Apple is only the member's initial value. The defaulted == compares store and credentials
  // alike.
  quor_core::Store store = quor_core::Store::Apple;
  ConsoleCredentials credentials;
  friend bool operator==(const ConsoleConnect&, const ConsoleConnect&) = default;
};

// The account is named by its id as a string; the same holds for disconnect.
struct ConsoleTest {
  static constexpr std::string_view kTag = "console.test";
  std::string account_id;
  friend bool operator==(const ConsoleTest&, const ConsoleTest&) = default;
};

struct ConsoleDisconnect {
  static constexpr std::string_view kTag = "console.disconnect";
  std::string account_id;
  friend bool operator==(const ConsoleDisconnect&, const ConsoleDisconnect&) = default;
};

// These return the reader descriptors that the field tables in the matching source file build.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AssistantAsk>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AssistantClear>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AssistantApply>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AssistantDismiss>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ConsoleConnect>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ConsoleTest>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ConsoleDisconnect>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<AssistantAsk>);
// Every kind has both lookups, and both are backed by the same constant table.
std::span<const Field> record_fields(quor_core::json::Tag<AssistantClear>);
std::span<const Field> record_fields(quor_core::json::Tag<AssistantApply>);
std::span<const Field> record_fields(quor_core::json::Tag<AssistantDismiss>);
std::span<const Field> record_fields(quor_core::json::Tag<ConsoleConnect>);
std::span<const Field> record_fields(quor_core::json::Tag<ConsoleTest>);
std::span<const Field> record_fields(quor_core::json::Tag<ConsoleDisconnect>);

}  // namespace engine::api
