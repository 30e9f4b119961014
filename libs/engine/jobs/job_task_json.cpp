#include "engine/jobs/job_task_json.h"

#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/api/tagged_union.h"
#include "quor-core/json/parsed.h"
#include "quor-core/json/record.h"
#include "quor-core/json/store_names.h"
#include "quor-core/try.h"

namespace engine::jobs {

namespace json = quor_core::json;

namespace {

// A field's value as the stored form writes it.
nlohmann::json stored(bool value) {
  return value;
}
nlohmann::json stored(std::int64_t value) {
  return value;
}
nlohmann::json stored(std::uint32_t value) {
  return value;
}
nlohmann::json stored(const std::string& value) {
  return value;
}
nlohmann::json stored(const nlohmann::json& value) {
  return value;
}
template <typename E>
requires std::is_enum_v<E> nlohmann::json stored(E value) {
  return std::string(json_enum_names(json::Tag<E>{})[static_cast<std::size_t>(value)]);
}
template <typename T>
nlohmann::json stored(const std::vector<T>& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const T& value : values) array.push_back(stored(value));
  return array;
}

template <typename T>
nlohmann::json stored(const std::optional<T>& value) {
  return value ? stored(*value) : nlohmann::json(nullptr);
}
template <typename R, typename T>
R record_of(T R::*);

template <auto Member>
void write_member(nlohmann::json& object, std::string_view key, const void* record) {
  using Record = decltype(record_of(Member));
  object[std::string(key)] = stored(static_cast<const Record*>(record)->*Member);
}

using FieldWriter = void (*)(nlohmann::json& object, std::string_view key, const void* record);

// One field, read and written through the same table so the two forms
// cannot drift apart.
struct TaskField {
  json::Field read;
  FieldWriter write = nullptr;
};

// Required unless optional; an optional field must still have its element
// in the array form.
template <auto Member>
constexpr TaskField task_field(std::string_view key) {
  return {json::field<Member>(key), &write_member<Member>};
}

// Takes the member's default when absent, in both forms.
template <auto Member>
constexpr TaskField defaulted_field(std::string_view key) {
  return {json::field<Member>(key, json::Presence::kDefaulted), &write_member<Member>};
}

template <typename Task>
struct Layout;

template <>
struct Layout<task::SetupProject> {
  using T = task::SetupProject;
  static constexpr std::string_view kName = "struct variant JobTask::SetupProject";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::brainstorm>("brainstorm"),
  };
};

template <>
struct Layout<task::Brainstorm> {
  using T = task::Brainstorm;
  static constexpr std::string_view kName = "struct variant JobTask::Brainstorm";
  static constexpr TaskField kFields[] = {task_field<&T::project_id>("project_id")};
};

template <>
struct Layout<task::AddAll> {
  using T = task::AddAll;
  static constexpr std::string_view kName = "struct variant JobTask::AddAll";
  static constexpr TaskField kFields[] = {task_field<&T::store>("store")};
};

template <>
struct Layout<task::Suggest> {
  using T = task::Suggest;
  static constexpr std::string_view kName = "struct variant JobTask::Suggest";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::count>("count"),
      task_field<&T::hint>("hint"),
  };
};

template <>
struct Layout<task::Localize> {
  using T = task::Localize;
  static constexpr std::string_view kName = "struct variant JobTask::Localize";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::keyword_ids>("keyword_ids"),
      task_field<&T::markets>("markets"),
      task_field<&T::check_after>("check_after"),
  };
};

template <>
struct Layout<task::Check> {
  using T = task::Check;
  static constexpr std::string_view kName = "struct variant JobTask::Check";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::markets>("markets"),
      task_field<&T::force>("force"),
  };
};

template <>
struct Layout<task::Popularity> {
  using T = task::Popularity;
  static constexpr std::string_view kName = "struct variant JobTask::Popularity";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::markets>("markets"),
  };
};

template <>
struct Layout<task::OptimizerStart> {
  using T = task::OptimizerStart;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerStart";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::locale>("locale"),
      task_field<&T::directions>("directions"),
      task_field<&T::ai>("ai"),
  };
};

template <>
struct Layout<task::OptimizerMore> {
  using T = task::OptimizerMore;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerMore";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::count>("count"),
      task_field<&T::directions>("directions"),
  };
};

template <>
struct Layout<task::OptimizerLocalize> {
  using T = task::OptimizerLocalize;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerLocalize";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"), task_field<&T::locales>("locales"),
      task_field<&T::directions>("directions"), defaulted_field<&T::remaining>("remaining"),
      defaulted_field<&T::scope>("scope"),
  };
};

template <>
struct Layout<task::OptimizerCopy> {
  using T = task::OptimizerCopy;
  static constexpr std::string_view kName = "struct variant JobTask::OptimizerCopy";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::fields>("fields"),
      task_field<&T::directions>("directions"),
      task_field<&T::ai>("ai"),
  };
};

template <>
struct Layout<task::Publish> {
  using T = task::Publish;
  static constexpr std::string_view kName = "struct variant JobTask::Publish";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::version_string>("version_string"),
      task_field<&T::listings>("listings"),
  };
};

template <>
struct Layout<task::Creative> {
  using T = task::Creative;
  static constexpr std::string_view kName = "struct variant JobTask::Creative";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::captions>("captions"),
      task_field<&T::event>("event"),
      task_field<&T::directions>("directions"),
      task_field<&T::ai>("ai"),
  };
};

template <>
struct Layout<task::Assistant> {
  using T = task::Assistant;
  static constexpr std::string_view kName = "struct variant JobTask::Assistant";
  static constexpr TaskField kFields[] = {
      task_field<&T::project_id>("project_id"),
      task_field<&T::text>("text"),
      task_field<&T::scope>("scope"),
      task_field<&T::ai>("ai"),
  };
};

template <>
struct Layout<task::Import> {
  using T = task::Import;
  static constexpr std::string_view kName = "struct variant JobTask::Import";
  static constexpr TaskField kFields[] = {
      task_field<&T::path>("path"),
      task_field<&T::format>("format"),
      task_field<&T::project_id>("project_id"),
      task_field<&T::store>("store"),
  };
};

template <std::size_t N>
constexpr std::array<json::Field, N> read_fields(const TaskField (&fields)[N]) {
  std::array<json::Field, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = fields[i].read;
  return out;
}

template <typename Task>
struct Descriptor {
  static constexpr auto kFields = read_fields(Layout<Task>::kFields);
  static constexpr json::RecordDescriptor kRecord{Layout<Task>::kName, kFields};
};

constexpr api::TaggedUnion kJobTaskUnion{"internally tagged enum JobTask", "task", kJobTaskTags};

template <typename Task>
nlohmann::json write_task(const Task& task) {
  nlohmann::json object = nlohmann::json::object();
  object["task"] = std::string(Task::kTag);
  for (const TaskField& field : Layout<Task>::kFields) field.write(object, field.read.key, &task);
  return object;
}

}  // namespace

namespace task {

// Found by the record reader beside each task type.
template <typename Task>
const json::RecordDescriptor& json_record(json::Tag<Task>) {
  return Descriptor<Task>::kRecord;
}

}  // namespace task

nlohmann::json job_task_to_value(const JobTask& task) {
  return std::visit([](const auto& t) { return write_task(t); }, task);
}

std::expected<JobTask, json::JsonError> read_job_task(const nlohmann::json& value) {
  const json::Document tree = json::from_parsed(value);
  return api::read_tagged<JobTask>(tree.root(), kJobTaskUnion);
}

std::expected<JobTask, json::JsonError> read_job_task_text(std::string_view text) {
  return read_job_task(TRY(json::read_text<nlohmann::json>(text)));
}

}  // namespace engine::jobs
