/*
 * Declares one plain struct per action kind, each holding a kTag with the action's dotted name,
 * the members the action carries and a memberwise ==. The json_record and record_fields overloads,
 * picked by Tag<T>, give the JSON reader each kind's descriptor and field table, both defined from
 * the same tables in action_integrations.cpp. Member defaults only fill a default-constructed
 * value; whether a key is compulsory is set by the field tables.
 */
#pragma once

// The actions on AI providers, rank alerts, store analytics, creative texts,
// AI clients of the bridge, updates and feedback.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/action_records.h"
#include "engine/api/declaration.h"

namespace engine::api {

// provider is compulsory on the wire, so its ClaudeCode default only shows in a
// default-constructed value; model and path stay none when left out.
struct AiSelect {
  // The action's dotted name; all fifteen in this header differ.
  static constexpr std::string_view kTag = "ai.select";
  quor_core::AiProviderId provider = quor_core::AiProviderId::ClaudeCode;
  std::optional<std::string> model{};
  std::optional<std::string> path{};  // pins one installed copy of the provider
  // Defaulted == compares every member, so two selects differ even if only path differs.
  friend bool operator==(const AiSelect&, const AiSelect&) = default;
};

struct AiTest {
  static constexpr std::string_view kTag = "ai.test";
  quor_core::AiProviderId provider = quor_core::AiProviderId::ClaudeCode;
  friend bool operator==(const AiTest&, const AiTest&) = default;
};

struct AlertsRead {
  static constexpr std::string_view kTag = "alerts.read";
  std::optional<std::vector<std::string>> ids{};  // none: every alert
  friend bool operator==(const AlertsRead&, const AlertsRead&) = default;
};

// Carries no data, so every AlertsClear compares equal to every other.
struct AlertsClear {
  static constexpr std::string_view kTag = "alerts.clear";
  friend bool operator==(const AlertsClear&, const AlertsClear&) = default;
};

struct AlertChannelsSave {
  static constexpr std::string_view kTag = "alerts.channels.save";
  // Empty removes the webhook; none keeps the stored one. The array form
  // must hold its element (null for none), since it comes first.
  std::optional<std::string> slack_webhook{};
  // Compulsory on the wire; false is also the default-constructed value.
  bool email = false;
  // Compulsory in the table; Instant only fills a default-constructed value.
  quor_core::AlertDigest digest = quor_core::AlertDigest::Instant;
  friend bool operator==(const AlertChannelsSave&, const AlertChannelsSave&) = default;
};

struct AlertChannelsTest {
  static constexpr std::string_view kTag = "alerts.channels.test";
  // Names the one channel to test; Slack is only the default-constructed value.
  AlertChannelId channel = AlertChannelId::Slack;
  friend bool operator==(const AlertChannelsTest&, const AlertChannelsTest&) = default;
};

struct AnalyticsRefresh {
  static constexpr std::string_view kTag = "analytics.refresh";
  // The text as sent, with no check in this type.
  std::string project_id;
  friend bool operator==(const AnalyticsRefresh&, const AnalyticsRefresh&) = default;
};

struct AnalyticsConnect {
  static constexpr std::string_view kTag = "analytics.connect";
  std::string project_id;
  std::string bucket;  // the Cloud Storage bucket of the Play Console reports
  friend bool operator==(const AnalyticsConnect&, const AnalyticsConnect&) = default;
};

struct CreativeSave {
  static constexpr std::string_view kTag = "creative.save";
  std::string project_id;
  std::vector<std::string> captions;  // one per screenshot, in store order
  // No initializer here, so a default-constructed CreativeSave holds whatever CreativeEvent's own
  // defaults give.
  CreativeEvent event;
  friend bool operator==(const CreativeSave&, const CreativeSave&) = default;
};

// Every member but project_id is optional, so a projectId alone makes a complete
// creative.generate.
struct CreativeGenerate {
  static constexpr std::string_view kTag = "creative.generate";
  std::string project_id;
  std::optional<std::uint32_t> captions{};  // how many to write
  std::optional<bool> event{};              // whether to write the event copy
  std::optional<std::string> directions{};
  std::optional<quor_core::AiProviderId> ai{};
  friend bool operator==(const CreativeGenerate&, const CreativeGenerate&) = default;
};

struct McpInstall {
  static constexpr std::string_view kTag = "mcp.install";
  // ClaudeCode is only the default-constructed client; the wire must name one.
  McpClientId client = McpClientId::ClaudeCode;
  friend bool operator==(const McpInstall&, const McpInstall&) = default;
};

struct McpUninstall {
  static constexpr std::string_view kTag = "mcp.uninstall";
  // Same shape as McpInstall, but a distinct type with its own tag, so overloads on Tag<T> keep
  // the two apart.
  McpClientId client = McpClientId::ClaudeCode;
  friend bool operator==(const McpUninstall&, const McpUninstall&) = default;
};

struct UpdatesCheck {
  // Like AlertsClear, no members, so the tag alone is the whole action.
  static constexpr std::string_view kTag = "updates.check";
  friend bool operator==(const UpdatesCheck&, const UpdatesCheck&) = default;
};

struct UpdatesInstall {
  static constexpr std::string_view kTag = "updates.install";
  friend bool operator==(const UpdatesInstall&, const UpdatesInstall&) = default;
};

struct FeedbackSend {
  static constexpr std::string_view kTag = "feedback.send";
  // Bug is only the default-constructed kind; message has no optional form and may still be empty
  // as far as this type goes.
  FeedbackKind kind = FeedbackKind::Bug;
  std::string message;
  std::optional<std::string> email{};       // a reply address, unchecked
  std::optional<std::string> screenshot{};  // a data URL, unchecked
  friend bool operator==(const FeedbackSend&, const FeedbackSend&) = default;
};

// Chosen by Tag<T> alone; each returns the descriptor built from that kind's field table.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AiSelect>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AiTest>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AlertsRead>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AlertsClear>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AlertChannelsSave>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AlertChannelsTest>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AnalyticsRefresh>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<AnalyticsConnect>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeSave>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CreativeGenerate>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<McpInstall>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<McpUninstall>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<UpdatesCheck>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<UpdatesInstall>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<FeedbackSend>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<AiSelect>);
std::span<const Field> record_fields(quor_core::json::Tag<AiTest>);
std::span<const Field> record_fields(quor_core::json::Tag<AlertsRead>);
std::span<const Field> record_fields(quor_core::json::Tag<AlertsClear>);
std::span<const Field> record_fields(quor_core::json::Tag<AlertChannelsSave>);
std::span<const Field> record_fields(quor_core::json::Tag<AlertChannelsTest>);
std::span<const Field> record_fields(quor_core::json::Tag<AnalyticsRefresh>);
std::span<const Field> record_fields(quor_core::json::Tag<AnalyticsConnect>);
std::span<const Field> record_fields(quor_core::json::Tag<CreativeSave>);
std::span<const Field> record_fields(quor_core::json::Tag<CreativeGenerate>);
std::span<const Field> record_fields(quor_core::json::Tag<McpInstall>);
std::span<const Field> record_fields(quor_core::json::Tag<McpUninstall>);
// Empty for the kinds without members.
std::span<const Field> record_fields(quor_core::json::Tag<UpdatesCheck>);
std::span<const Field> record_fields(quor_core::json::Tag<UpdatesInstall>);
// The span views a table with static storage, or is empty, so it stays valid for the whole run.
std::span<const Field> record_fields(quor_core::json::Tag<FeedbackSend>);

}  // namespace engine::api
