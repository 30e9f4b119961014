/*
 * Declares the records for adding projects one at a time or in bulk, brainstorming, updating,
 * replacing markets, moving, removing and resyncing projects, and creating, renaming and removing
 * folders. Each record carries its kTag, which is the value of its "type" key, and a defaulted
 * equality over all its members. Enum members default to Store::Apple and AddKind::Mine, but only
 * for records built in code, since action_projects.cpp requires those keys. The json_record and
 * record_fields overloads, chosen by json::Tag, are defined there from one table per kind.
 */
#pragma once

// The actions on projects and folders. Ids are texts as sent; the
// dispatcher parses them, and checks the market codes.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/action_enums.h"
#include "engine/api/declaration.h"

namespace engine::api {

// The optional members use std::nullopt for a missing key, so an absent markets and an empty list
// are different values under equality.
struct ProjectAdd {
  static constexpr std::string_view kTag = "project.add";
  quor_core::Store store = quor_core::Store::Apple;
  std::string app_id_or_url;  // as the user typed it
  AddKind kind = AddKind::Mine;
  std::optional<std::string> folder_id{};
  std::optional<std::vector<std::string>> markets{};
  std::optional<std::string> brief{};
  friend bool operator==(const ProjectAdd&, const ProjectAdd&) = default;
};

// The tag is matched exactly as written, including the capital A in "addAll".
struct ProjectAddAll {
  static constexpr std::string_view kTag = "project.addAll";
  quor_core::Store store = quor_core::Store::Apple;
  friend bool operator==(const ProjectAddAll&, const ProjectAddAll&) = default;
};

// Unlike in ProjectAdd, brief here is a plain string: the key must be sent, and an empty text
// counts as a value.
struct ProjectBrainstorm {
  static constexpr std::string_view kTag = "project.brainstorm";
  quor_core::Store store = quor_core::Store::Apple;
  std::string brief;
  std::optional<std::vector<std::string>> markets{};
  friend bool operator==(const ProjectBrainstorm&, const ProjectBrainstorm&) = default;
};

// Every member except id is optional, so one update may change any subset of name, brief and
// auto_check. An update that carries only id holds no change.
struct ProjectUpdate {
  static constexpr std::string_view kTag = "project.update";
  std::string id;
  std::optional<std::string> name{};
  std::optional<std::string> brief{};
  // This member is read from the key autoCheck and declared as Schedule.
  std::optional<quor_core::CheckSchedule> auto_check{};
  friend bool operator==(const ProjectUpdate&, const ProjectUpdate&) = default;
};

struct ProjectMarkets {
  static constexpr std::string_view kTag = "project.markets";
  std::string id;
  std::vector<std::string> markets;  // the whole new list, in order
  friend bool operator==(const ProjectMarkets&, const ProjectMarkets&) = default;
};

struct ProjectMove {
  static constexpr std::string_view kTag = "project.move";
  std::string id;
  // None takes the project out of any folder. The array form must hold its
  // element (null for none).
  std::optional<std::string> folder_id{};
  std::optional<std::string> before_id{};  // none: placed last
  friend bool operator==(const ProjectMove&, const ProjectMove&) = default;
};

// Remove and resync share this one-member shape and differ only in their kTag.
struct ProjectRemove {
  static constexpr std::string_view kTag = "project.remove";
  std::string id;
  friend bool operator==(const ProjectRemove&, const ProjectRemove&) = default;
};

// Reads the project's listing from the store again.
struct ProjectResync {
  static constexpr std::string_view kTag = "project.resync";
  std::string id;
  friend bool operator==(const ProjectResync&, const ProjectResync&) = default;
};

// The name is kept as sent: the record does no trimming and checks for no empty text.
struct FolderCreate {
  static constexpr std::string_view kTag = "folder.create";
  std::string name;
  friend bool operator==(const FolderCreate&, const FolderCreate&) = default;
};

struct FolderRename {
  static constexpr std::string_view kTag = "folder.rename";
  std::string id;
  std::string name;
  friend bool operator==(const FolderRename&, const FolderRename&) = default;
};

struct FolderRemove {
  static constexpr std::string_view kTag = "folder.remove";
  std::string id;
  friend bool operator==(const FolderRemove&, const FolderRemove&) = default;
};

// Overload resolution on the Tag type picks the kind's descriptor.
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectAdd>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectAddAll>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectBrainstorm>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectUpdate>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectMarkets>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectMove>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectRemove>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<ProjectResync>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<FolderCreate>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<FolderRename>);
const quor_core::json::RecordDescriptor& json_record(quor_core::json::Tag<FolderRemove>);

// Each kind's field table: its keys, declared types and members.
std::span<const Field> record_fields(quor_core::json::Tag<ProjectAdd>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectAddAll>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectBrainstorm>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectUpdate>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectMarkets>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectMove>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectRemove>);
std::span<const Field> record_fields(quor_core::json::Tag<ProjectResync>);
std::span<const Field> record_fields(quor_core::json::Tag<FolderCreate>);
std::span<const Field> record_fields(quor_core::json::Tag<FolderRename>);
std::span<const Field> record_fields(quor_core::json::Tag<FolderRemove>);

}  // namespace engine::api
