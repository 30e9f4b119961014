/*
 * Declares one struct per keyword-related action, each with a kTag dotted name, the carried
 * members and a memberwise ==; json_record and record_fields, chosen by Tag<T>, give the reader
 * each kind's descriptor and table from action_keywords.cpp. Optional members stay none when their
 * key is left out; member defaults only fill default-constructed values.
 */
#pragma once

// The actions on keywords and their phrases, rank checks and popularity
// fetches. Ids and market codes are texts as sent; the dispatcher judges
// them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/declaration.h"

namespace engine::api {

struct KeywordAdd {
  // The action's dotted name; the nine in this header all differ.
  static constexpr std::string_view kTag = "keyword.add";
  std::string project_id;
  std::string label;      // as the user typed it
  bool localize = false;  // a translated phrase per market, or one phrase for all
  // Compulsory on the wire; Listing only fills a default-constructed value.
  quor_core::KeywordSection section = quor_core::KeywordSection::Listing;
  friend bool operator==(const KeywordAdd&, const KeywordAdd&) = default;
};

struct KeywordUpdate {
  static constexpr std::string_view kTag = "keyword.update";
  std::string id;
  // The replacement label; keyword.update carries nothing else to change.
  std::string label;
  friend bool operator==(const KeywordUpdate&, const KeywordUpdate&) = default;
};

struct KeywordHide {
  static constexpr std::string_view kTag = "keyword.hide";
  std::string id;
  // Compulsory; false is also the default-constructed value.
  bool hidden = false;
  friend bool operator==(const KeywordHide&, const KeywordHide&) = default;
};

struct KeywordRemove {
  static constexpr std::string_view kTag = "keyword.remove";
  std::string id;
  friend bool operator==(const KeywordRemove&, const KeywordRemove&) = default;
};

struct KeywordLocalize {
  static constexpr std::string_view kTag = "keyword.localize";
  std::string id;
  // None when left out, kept apart from an empty list by the optional.
  std::optional<std::vector<std::string>> markets{};
  friend bool operator==(const KeywordLocalize&, const KeywordLocalize&) = default;
};

struct KeywordsSuggest {
  static constexpr std::string_view kTag = "keywords.suggest";
  std::string project_id;
  // How many to suggest; none when left out.
  std::optional<std::uint32_t> count{};
  std::optional<std::string> hint{};
  friend bool operator==(const KeywordsSuggest&, const KeywordsSuggest&) = default;
};

struct TermSet {
  static constexpr std::string_view kTag = "term.set";
  // Together with market, names the one phrase being set.
  std::string keyword_id;
  std::string market;  // one country code
  std::string phrase;  // empty: back to the keyword's default phrase
  friend bool operator==(const TermSet&, const TermSet&) = default;
};

struct CheckRun {
  static constexpr std::string_view kTag = "check.run";
  std::string project_id;
  std::optional<std::vector<std::string>> markets{};
  // Both optional; force holds three states, so none, false and true all compare unequal under ==.
  std::optional<bool> force{};
  friend bool operator==(const CheckRun&, const CheckRun&) = default;
};

// Like CheckRun but without force.
struct PopularityFetch {
  static constexpr std::string_view kTag = "popularity.fetch";
  std::string project_id;
  std::optional<std::vector<std::string>> markets{};
  friend bool operator==(const PopularityFetch&, const PopularityFetch&) = default;
};

// Picked by Tag<T>; each returns the descriptor that reader_of builds from the kind's table.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordAdd>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordUpdate>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordHide>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordRemove>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordLocalize>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<KeywordsSuggest>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<TermSet>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<CheckRun>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<PopularityFetch>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<KeywordAdd>);
std::span<const Field> record_fields(quor_core::json::Tag<KeywordUpdate>);
std::span<const Field> record_fields(quor_core::json::Tag<KeywordHide>);
std::span<const Field> record_fields(quor_core::json::Tag<KeywordRemove>);
std::span<const Field> record_fields(quor_core::json::Tag<KeywordLocalize>);
std::span<const Field> record_fields(quor_core::json::Tag<KeywordsSuggest>);
std::span<const Field> record_fields(quor_core::json::Tag<TermSet>);
std::span<const Field> record_fields(quor_core::json::Tag<CheckRun>);
// Each span views the same table its json_record is built from.
std::span<const Field> record_fields(quor_core::json::Tag<PopularityFetch>);

}  // namespace engine::api
