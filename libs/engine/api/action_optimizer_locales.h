/*
 * Declares the records for localizing a project's listing, setting or picking texts in one locale,
 * clearing, publishing, setting and rewriting the long copy, and exporting. Each record carries
 * its kTag, which is the value of its "type" key, along with a defaulted member-wise equality. The
 * json_record and record_fields overloads, chosen by json::Tag, are defined in
 * action_optimizer_locales.cpp from one table per kind.
 */
#pragma once

// The listing optimizer's locale, long-copy, publish and export actions.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/action_records.h"
#include "engine/api/declaration.h"

namespace engine::api {

// Each option uses std::nullopt for an absent key, so an explicit "remaining": false is a
// different value from a missing remaining.
struct OptimizerLocalize {
  static constexpr std::string_view kTag = "optimizer.localize";
  std::string project_id;
  std::optional<std::vector<std::string>> locales{};
  std::optional<std::string> directions{};
  std::optional<bool> remaining{};  // true: only the locales a previous run left unwritten
  std::optional<LocalizeScope> scope{};
  friend bool operator==(const OptimizerLocalize&, const OptimizerLocalize&) = default;
};

// fields is a plain ListingPatch rather than an optional, so its key must be present, though it
// may hold no texts at all.
struct OptimizerLocaleSet {
  static constexpr std::string_view kTag = "optimizer.locale.set";
  std::string project_id;
  std::string locale;
  ListingPatch fields;
  friend bool operator==(const OptimizerLocaleSet&, const OptimizerLocaleSet&) = default;
};

// Picks the candidate `phrase` for the core phrase `keyword` in `locale`.
struct OptimizerLocalePick {
  static constexpr std::string_view kTag = "optimizer.locale.pick";
  std::string project_id;
  std::string locale;
  std::string keyword;
  std::string phrase;
  friend bool operator==(const OptimizerLocalePick&, const OptimizerLocalePick&) = default;
};

struct OptimizerClear {
  static constexpr std::string_view kTag = "optimizer.clear";
  std::string project_id;
  friend bool operator==(const OptimizerClear&, const OptimizerClear&) = default;
};

struct OptimizerPublish {
  static constexpr std::string_view kTag = "optimizer.publish";
  std::string project_id;
  std::optional<std::string> version_string{};  // the App Store version to publish into
  friend bool operator==(const OptimizerPublish&, const OptimizerPublish&) = default;
};

// Each long text has its own optional publish flag beside it, and all five options may be absent
// independently of one another.
struct OptimizerCopySet {
  static constexpr std::string_view kTag = "optimizer.copy.set";
  std::string project_id;
  std::optional<std::string> description{};
  std::optional<std::string> promotional_text{};
  std::optional<bool> publish_description{};
  std::optional<bool> publish_promotional_text{};
  std::optional<std::vector<std::string>> target_phrases{};
  friend bool operator==(const OptimizerCopySet&, const OptimizerCopySet&) = default;
};

// fields may be absent or hold any number of CopyField values, and nothing in this record rejects
// repeats.
struct OptimizerCopyRewrite {
  static constexpr std::string_view kTag = "optimizer.copy.rewrite";
  std::string project_id;
  std::optional<std::vector<CopyField>> fields{};
  std::optional<std::string> directions{};
  std::optional<quor_core::AiProviderId> ai{};
  friend bool operator==(const OptimizerCopyRewrite&, const OptimizerCopyRewrite&) = default;
};

// The Csv default applies only to records built in code, because the JSON table requires the
// format key.
struct OptimizerExport {
  static constexpr std::string_view kTag = "optimizer.export";
  std::string project_id;
  ExportFormat format = ExportFormat::Csv;
  friend bool operator==(const OptimizerExport&, const OptimizerExport&) = default;
};

// Overload resolution on the Tag type selects the kind, and each overload returns the descriptor
// by reference.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerLocalize>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerLocaleSet>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerLocalePick>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerClear>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerPublish>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerCopySet>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerCopyRewrite>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerExport>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerLocalize>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerLocaleSet>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerLocalePick>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerClear>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerPublish>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerCopySet>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerCopyRewrite>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerExport>);

}  // namespace engine::api
