/*
 * Declares the records for the optimizer actions that start a run, ask for more options, add,
 * update or remove an option, and choose one. Each record carries its kTag, which is the value of
 * its "type" key, along with a member-wise equality. The json_record and record_fields overloads
 * are chosen by json::Tag. Through them the reader finds each kind's descriptor, and
 * action_union.cpp finds the field table it spells into the Action declaration.
 */
#pragma once

// The listing optimizer's run and option actions.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/declaration.h"
#include "quor-core/metrics/listing.h"

namespace engine::api {

// kTag is the text that action_union.cpp pairs with this kind's record_fields table, and the tag a
// "type" key must carry to select this kind.
struct OptimizerStart {
  static constexpr std::string_view kTag = "optimizer.start";
  std::string project_id;
  std::string locale;  // the listing's main locale, "en-US"
  std::optional<std::string> directions{};
  std::optional<quor_core::AiProviderId> ai{};
  // The defaulted equality compares every member in order, so an absent directions and an empty
  // one are unequal.
  friend bool operator==(const OptimizerStart&, const OptimizerStart&) = default;
};

struct OptimizerMore {
  static constexpr std::string_view kTag = "optimizer.more";
  std::string project_id;
  // A record built in code asks for zero, and nothing here puts a bound on the count.
  std::uint32_t count = 0;
  std::optional<std::string> directions{};
  friend bool operator==(const OptimizerMore&, const OptimizerMore&) = default;
};

struct OptimizerOptionAdd {
  static constexpr std::string_view kTag = "optimizer.option.add";
  std::string project_id;
  quor_core::Listing listing;
  std::optional<std::string> label{};  // none: the dispatcher names the option
  friend bool operator==(const OptimizerOptionAdd&, const OptimizerOptionAdd&) = default;
};

struct OptimizerOptionUpdate {
  static constexpr std::string_view kTag = "optimizer.option.update";
  std::string project_id;
  std::string option_id;
  quor_core::Listing listing;
  friend bool operator==(const OptimizerOptionUpdate&, const OptimizerOptionUpdate&) = default;
};

struct OptimizerOptionRemove {
  static constexpr std::string_view kTag = "optimizer.option.remove";
  std::string project_id;
  std::string option_id;
  friend bool operator==(const OptimizerOptionRemove&, const OptimizerOptionRemove&) = default;
};

struct OptimizerChoose {
  static constexpr std::string_view kTag = "optimizer.choose";
  std::string project_id;
  std::string option_id;
  std::vector<std::string> core_phrases;  // in order; the dispatcher checks how many
  friend bool operator==(const OptimizerChoose&, const OptimizerChoose&) = default;
};

// These overloads are picked by the type of the json::Tag argument, so generic code can reach a
// kind's record descriptor from the type alone.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerStart>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerMore>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerOptionAdd>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerOptionUpdate>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerOptionRemove>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<OptimizerChoose>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerStart>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerMore>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerOptionAdd>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerOptionUpdate>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerOptionRemove>);
std::span<const Field> record_fields(quor_core::json::Tag<OptimizerChoose>);

}  // namespace engine::api
