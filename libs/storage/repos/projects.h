#pragma once

// Projects: the user's own apps, competitors' apps and brainstormed ideas.
// Every function runs on a connection whose lock the caller holds.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/choices.h"
#include "quor-core/time.h"
#include "quor-core/vocab.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

using quor_core::ProjectKind;

struct Project {
  std::int64_t id = 0;
  quor_core::Store store = quor_core::Store::Apple;
  std::optional<std::string> store_app_id;  // absent exactly for brainstorm projects
  ProjectKind kind = ProjectKind::Mine;
  std::string name;
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> store_url;
  std::optional<std::string> genre;
  std::optional<std::string> brief;
  std::optional<std::string> tagline;
  std::string main_country;
  // Inherit follows the global schedule kept in the settings.
  quor_core::CheckSchedule auto_check = quor_core::CheckSchedule::Inherit;
  std::optional<std::int64_t> console_account_id;
  std::optional<std::int64_t> folder_id;
  std::int64_t position = 0;
  std::optional<quor_core::TimePoint> last_checked_at;
  quor_core::TimePoint created_at;
  quor_core::TimePoint updated_at;
};

// A project to insert. The schedule takes the column default ("inherit"),
// the position is the next one of its folder.
struct NewProject {
  NewProject(quor_core::Store store, ProjectKind kind, std::string name, std::string main_country)
      : store(store), kind(kind), name(std::move(name)), main_country(std::move(main_country)) {}

  NewProject with_store_app_id(std::string id) const {
    NewProject copy = *this;
    copy.store_app_id = std::move(id);
    return copy;
  }

  quor_core::Store store;
  ProjectKind kind;
  std::string name;
  std::string main_country;
  std::optional<std::string> store_app_id;
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> store_url;
  std::optional<std::string> genre;
  std::optional<std::string> brief;
  std::optional<std::string> tagline;
  std::optional<std::int64_t> console_account_id;
  std::optional<std::int64_t> folder_id;
};

// A nullable column in a patch: absent keeps the stored value, an engaged
// std::nullopt inside stores NULL.
template <typename T>
using NullableEdit = std::optional<std::optional<T>>;

// The changes update_project_row applies; an absent entry keeps the column.
struct ProjectPatch {
  std::optional<std::string> name;
  std::optional<std::string> main_country;
  NullableEdit<std::string> developer;
  NullableEdit<std::string> icon_url;
  NullableEdit<std::string> store_url;
  NullableEdit<std::string> genre;
  NullableEdit<std::string> brief;
  NullableEdit<std::string> tagline;
  std::optional<quor_core::CheckSchedule> auto_check;
  NullableEdit<std::int64_t> console_account_id;
};

inline constexpr std::size_t kMaxBriefChars = 4000;

std::expected<Project, StorageError> map_project_row(const Row& row);

std::expected<Project, StorageError> get_project(Connection& conn, std::int64_t id);
// Projects outside any folder first, then by folder id; within a group by
// position, then id.
std::expected<std::vector<Project>, StorageError> list_projects(Connection& conn);
std::expected<std::optional<Project>, StorageError> find_project_by_store_app(
    Connection& conn, quor_core::Store store, std::string_view store_app_id);
std::expected<Project, StorageError> insert_project(Connection& conn, const NewProject& project,
                                                    quor_core::TimePoint now);
std::expected<Project, StorageError> update_project_row(Connection& conn, std::int64_t id,
                                                        const ProjectPatch& patch,
                                                        quor_core::TimePoint now);
// Changes last_checked_at only (not updated_at).
std::expected<void, StorageError> set_project_last_checked(Connection& conn, std::int64_t id,
                                                           quor_core::TimePoint time);
// Puts the project into `folder` (none: outside any folder) just before
// `before`, or last when `before` is not among that folder's projects, and
// numbers the folder's positions from 0 again; all or nothing. NotFound for
// an unknown project.
std::expected<void, StorageError> move_project(Connection& conn, std::int64_t id,
                                               std::optional<std::int64_t> folder,
                                               std::optional<std::int64_t> before,
                                               quor_core::TimePoint now);
// NotFound for an unknown id; the rows that belong to the project go with it.
std::expected<void, StorageError> delete_project(Connection& conn, std::int64_t id);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::ProjectKind>
    : NamedEnum<EnumColumn<repos::ProjectKind>, repos::ProjectKind> {
  static constexpr std::string_view kName = "ProjectKind";
  static constexpr auto kTexts = quor_core::kProjectKindNames;
};

template <>
struct EnumColumn<quor_core::CheckSchedule>
    : NamedEnum<EnumColumn<quor_core::CheckSchedule>, quor_core::CheckSchedule> {
  static constexpr std::string_view kName = "CheckSchedule";
  static constexpr auto kTexts = quor_core::kCheckScheduleNames;
};

}  // namespace storage
