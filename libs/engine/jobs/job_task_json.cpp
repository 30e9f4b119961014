/*
 * Maps each JobTask alternative to and from JSON through one Layout table per task type. Writing
 * visits the variant, writes that layout's fields and adds a "task" key holding the type's kTag.
 * Reading converts the value into a json::Document, and api::read_tagged picks the alternative by
 * that same key. It then fills the fields through the json_record descriptor found beside each
 * task type. The same table drives both directions, so a field's stored name and position are set
 * in one place.
 */
#include "engine/jobs/job_task_json.h"

#include <nlohmann/json.hpp>

#include "engine/api/record_fields.h"
#include "engine/api/tagged_union.h"
#include "quor-core/json/parsed.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"
#include "quor-core/try.h"

namespace engine::jobs {

namespace json = quor_core::json;

namespace {

using api::field;
using api::kOptional;

// Each task kind's fields, read and written through the one table. Job
// tasks are no part of the declaration text, so their fields name no type.
template <typename Task>
struct Layout;

// Each Layout gives kName, the label for its record reader, and kFields, the fields in their
// stored order.
template <>
struct Layout<task::SetupProject> {
  using T = task::SetupProject;
  static constexpr std::string_view kName = "struct variant JobTask::SetupProject";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::brainstorm>("brainstorm", ""),
  };
};

template <>
struct Layout<task::Brainstorm> {
  using T = task::Brainstorm;
  static constexpr std::string_view kName = "struct variant JobTask::Brainstorm";
  static constexpr api::Field kFields[] = {field<&T::project_id>("project_id", "")};
};

template <>
struct Layout<task::AddAll> {
  using T = task::AddAll;
  static constexpr std::string_view kName = "struct variant JobTask::AddAll";
  // The store is the only field: an AddAll job belongs to no project.
  static constexpr api::Field kFields[] = {field<&T::store>("store", "")};
};

template <>
struct Layout<task::Suggest> {
  using T = task::Suggest;
  static constexpr std::string_view kName = "struct variant JobTask::Suggest";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::count>("count", ""),
      field<&T::hint>("hint", ""),
  };
};

template <>
struct Layout<task::Localize> {
  using T = task::Localize;
  static constexpr std::string_view kName = "struct variant JobTask::Localize";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::keyword_ids>("keyword_ids", ""),
      field<&T::markets>("markets", ""),
      field<&T::check_after>("check_after", ""),
  };
};

template <>
struct Layout<task::Check> {
  using T = task::Check;
  static constexpr std::string_view kName = "struct variant JobTask::Check";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::markets>("markets", ""),
      field<&T::force>("force", ""),
  };
};

template <>
struct Layout<task::Popularity> {
  using T = task::Popularity;
  static constexpr std::string_view kName = "struct variant JobTask::Popularity";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::markets>("markets", ""),
  };
};

template <>
struct Layout<task::OptimizerStart> {
  using T = task::OptimizerStart;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerStart";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::locale>("locale", ""),
      field<&T::directions>("directions", ""),
      field<&T::ai>("ai", ""),
  };
};

template <>
struct Layout<task::OptimizerMore> {
  using T = task::OptimizerMore;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerMore";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::count>("count", ""),
      field<&T::directions>("directions", ""),
  };
};

template <>
struct Layout<task::OptimizerLocalize> {
  using T = task::OptimizerLocalize;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerLocalize";
  // remaining and scope are marked kOptional, so a stored payload may omit them and they keep
  // their defaults (false and Markets).
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),  field<&T::locales>("locales", ""),
      field<&T::directions>("directions", ""),  field<&T::remaining>("remaining", "", kOptional),
      field<&T::scope>("scope", "", kOptional),
  };
};

template <>
struct Layout<task::OptimizerCopy> {
  using T = task::OptimizerCopy;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerCopy";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::fields>("fields", ""),
      field<&T::directions>("directions", ""),
      field<&T::ai>("ai", ""),
  };
};

template <>
struct Layout<task::Publish> {
  using T = task::Publish;
  static constexpr std::string_view kName = "struct variant JobTask::Publish";
  // listings is itself JSON, stored as it stands inside the payload.
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::version_string>("version_string", ""),
      field<&T::listings>("listings", ""),
  };
};

template <>
struct Layout<task::Creative> {
  using T = task::Creative;
  static constexpr std::string_view kName = "struct variant JobTask::Creative";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::captions>("captions", ""),
      field<&T::event>("event", ""),
      field<&T::directions>("directions", ""),
      field<&T::ai>("ai", ""),
  };
};

template <>
struct Layout<task::Assistant> {
  using T = task::Assistant;
  static constexpr std::string_view kName = "struct variant JobTask::Assistant";
  static constexpr api::Field kFields[] = {
      field<&T::project_id>("project_id", ""),
      field<&T::text>("text", ""),
      field<&T::scope>("scope", ""),
      field<&T::ai>("ai", ""),
  };
};

template <>
struct Layout<task::Import> {
  using T = task::Import;
  static constexpr std::string_view kName = "struct variant JobTask::Import";
  // Import's project_id is optional, unlike the other tasks, so it may be absent from the payload.
  static constexpr api::Field kFields[] = {
      field<&T::path>("path", ""),
      field<&T::format>("format", ""),
      field<&T::project_id>("project_id", ""),
      field<&T::store>("store", ""),
  };
};

// The tag key is "task", the same key write_task sets, and the tag list is kJobTaskTags in variant
// order, so a tag's position is its alternative's index.
constexpr api::TaggedUnion kJobTaskUnion{"internally tagged enum JobTask", "task", kJobTaskTags};

template <typename Task>
nlohmann::json write_task(const Task& task) {
  // write_fields takes the field table and the task's address and returns an object; the tag is
  // added after the fields.
  nlohmann::json object = api::write_fields(Layout<Task>::kFields, &task);
  // The tag, not kKind, is written, because several types share a kind (Resync, Optimizer), and
  // only the tag tells them apart when read back.
  object["task"] = std::string(Task::kTag);
  return object;
}

}  // namespace

namespace task {

// Found by the record reader beside each task type.
template <typename Task>
const json::RecordDescriptor& json_record(json::Tag<Task>) {
  // The field table is passed as a template argument and kName as the reader's label.
  return api::reader_of<Layout<Task>::kFields>(Layout<Task>::kName);
}

}  // namespace task

nlohmann::json job_task_to_value(const JobTask& task) {
  // Each alternative goes through its own write_task instantiation, so a task type without a
  // Layout fails to compile.
  return std::visit([](const auto& t) { return write_task(t); }, task);
}

std::expected<JobTask, json::JsonError> read_job_task(const nlohmann::json& value) {
  // The nlohmann value is converted into the json::Document form that the record readers walk.
  const json::Document tree = json::from_parsed(value);
  // A bad tag or field comes back as a JsonError, not as a default task.
  return api::read_tagged<JobTask>(tree.root(), kJobTaskUnion);
}

std::expected<JobTask, json::JsonError> read_job_task_text(std::string_view text) {
  // A parse failure in the text returns through TRY before any tag is looked at.
  return read_job_task(TRY(json::read_text<nlohmann::json>(text)));
}

}  // namespace engine::jobs
