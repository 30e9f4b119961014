#pragma once

// What a background job does: one task of fifteen kinds, stored with its job
// row and read back each time the job starts, also by later versions of the
// program. So the tags, the field names, their order and the enumeration
// names never change; a new field may only be an optional one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_enums.h"
#include "engine/api/tagged_union.h"
#include "engine/jobs/job_kind.h"
#include "quor-core/vocab.h"

namespace engine::jobs {

namespace task {

// Reads the store listing of a new or resynced project and gives it its
// first keywords.
struct SetupProject {
  static constexpr std::string_view kTag = "setup_project";
  static constexpr JobKind kKind = JobKind::Resync;
  std::int64_t project_id = 0;
  bool brainstorm = false;  // true right after the project was added
  friend bool operator==(const SetupProject&, const SetupProject&) = default;
};

struct Brainstorm {
  static constexpr std::string_view kTag = "brainstorm";
  static constexpr JobKind kKind = JobKind::Brainstorm;
  std::int64_t project_id = 0;
  friend bool operator==(const Brainstorm&, const Brainstorm&) = default;
};

// Adds every console app of the store that no project tracks yet.
struct AddAll {
  static constexpr std::string_view kTag = "add_all";
  static constexpr JobKind kKind = JobKind::Resync;
  quor_core::Store store = quor_core::Store::Apple;
  friend bool operator==(const AddAll&, const AddAll&) = default;
};

struct Suggest {
  static constexpr std::string_view kTag = "suggest";
  static constexpr JobKind kKind = JobKind::Suggest;
  std::int64_t project_id = 0;
  std::optional<std::uint32_t> count;
  std::optional<std::string> hint;
  friend bool operator==(const Suggest&, const Suggest&) = default;
};

struct Localize {
  static constexpr std::string_view kTag = "localize";
  static constexpr JobKind kKind = JobKind::Localize;
  std::int64_t project_id = 0;
  std::optional<std::vector<std::int64_t>> keyword_ids;  // none: every keyword
  std::optional<std::vector<std::string>> markets;       // country codes; none: every market
  bool check_after = false;
  friend bool operator==(const Localize&, const Localize&) = default;
};

struct Check {
  static constexpr std::string_view kTag = "check";
  static constexpr JobKind kKind = JobKind::Check;
  std::int64_t project_id = 0;
  std::optional<std::vector<std::string>> markets;  // country codes; none: every market
  bool force = false;                               // search again what today already has
  friend bool operator==(const Check&, const Check&) = default;
};

struct Popularity {
  static constexpr std::string_view kTag = "popularity";
  static constexpr JobKind kKind = JobKind::Popularity;
  std::int64_t project_id = 0;
  std::optional<std::vector<std::string>> markets;
  friend bool operator==(const Popularity&, const Popularity&) = default;
};

struct OptimizerStart {
  static constexpr std::string_view kTag = "optimizer_start";
  static constexpr JobKind kKind = JobKind::Optimizer;
  std::int64_t project_id = 0;
  std::string locale;
  std::optional<std::string> directions;
  std::optional<quor_core::AiProviderId> ai;
  friend bool operator==(const OptimizerStart&, const OptimizerStart&) = default;
};

struct OptimizerMore {
  static constexpr std::string_view kTag = "optimizer_more";
  static constexpr JobKind kKind = JobKind::Optimizer;
  std::int64_t project_id = 0;
  std::uint32_t count = 0;
  std::optional<std::string> directions;
  friend bool operator==(const OptimizerMore&, const OptimizerMore&) = default;
};

struct OptimizerLocalize {
  static constexpr std::string_view kTag = "optimizer_localize";
  static constexpr JobKind kKind = JobKind::Optimizer;
  std::int64_t project_id = 0;
  std::optional<std::vector<std::string>> locales;
  std::optional<std::string> directions;
  bool remaining = false;                                  // false when absent
  api::LocalizeScope scope = api::LocalizeScope::Markets;  // markets when absent
  friend bool operator==(const OptimizerLocalize&, const OptimizerLocalize&) = default;
};

struct OptimizerCopy {
  static constexpr std::string_view kTag = "optimizer_copy";
  static constexpr JobKind kKind = JobKind::Optimizer;
  std::int64_t project_id = 0;
  std::optional<std::vector<api::CopyField>> fields;
  std::optional<std::string> directions;
  std::optional<quor_core::AiProviderId> ai;
  friend bool operator==(const OptimizerCopy&, const OptimizerCopy&) = default;
};

struct Publish {
  static constexpr std::string_view kTag = "publish";
  static constexpr JobKind kKind = JobKind::Publish;
  std::int64_t project_id = 0;
  std::optional<std::string> version_string;
  // The listings the user approved, as the optimizer document stores
  // listings; none in a payload queued without them, which then publishes
  // the document as it is when the job runs.
  std::optional<nlohmann::json> listings{};
  friend bool operator==(const Publish&, const Publish&) = default;
};

struct Creative {
  static constexpr std::string_view kTag = "creative";
  static constexpr JobKind kKind = JobKind::Optimizer;
  std::int64_t project_id = 0;
  std::optional<std::uint32_t> captions;
  std::optional<bool> event;
  std::optional<std::string> directions;
  std::optional<quor_core::AiProviderId> ai;
  friend bool operator==(const Creative&, const Creative&) = default;
};

struct Assistant {
  static constexpr std::string_view kTag = "assistant";
  static constexpr JobKind kKind = JobKind::Assistant;
  std::int64_t project_id = 0;
  std::string text;  // as the user typed it
  quor_core::AssistantScope scope = quor_core::AssistantScope::Keywords;
  std::optional<quor_core::AiProviderId> ai;
  friend bool operator==(const Assistant&, const Assistant&) = default;
};

struct Import {
  static constexpr std::string_view kTag = "import";
  static constexpr JobKind kKind = JobKind::Import;
  std::string path;
  quor_core::ImportFormat format = quor_core::ImportFormat::Astro;
  std::optional<std::int64_t> project_id;  // receives the imported phrases as keywords
  std::optional<quor_core::Store> store;
  friend bool operator==(const Import&, const Import&) = default;
};

}  // namespace task

// In the order of the tags' table: the order the unknown-tag error lists them.
using JobTask = std::variant<task::SetupProject, task::Brainstorm, task::AddAll, task::Suggest,
                             task::Localize, task::Check, task::Popularity, task::OptimizerStart,
                             task::OptimizerMore, task::OptimizerLocalize, task::OptimizerCopy,
                             task::Publish, task::Creative, task::Assistant, task::Import>;

// "setup_project" … "import", in variant order.
inline constexpr auto kJobTaskTags = api::kAlternativeTags<JobTask>;

inline std::string_view job_task_tag(const JobTask& task) {
  return kJobTaskTags[task.index()];
}

// The kind its job row and view carry.
JobKind job_kind(const JobTask& task);

// The project its job row belongs to: none for add_all, the optional
// project of an import, else the task's project.
std::optional<std::int64_t> job_project_id(const JobTask& task);

}  // namespace engine::jobs
