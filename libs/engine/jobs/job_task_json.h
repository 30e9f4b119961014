#pragma once

// The stored form of a JobTask: an object with "task" (the tag) and every
// field of its kind under its snake_case name, absent values as null, keys
// in byte order:
//
//   {"force":false,"markets":null,"project_id":12,"task":"check"}
//
// Reading also takes the forms the writer never produces (an array with the
// tag first and the fields in order, {"name": null} for an enumeration
// value), with the record reader's error texts and no positions.
#include <expected>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/jobs/job_task.h"
#include "quor-core/json/error.h"

namespace engine::jobs {

nlohmann::json job_task_to_value(const JobTask& task);

std::expected<JobTask, quor_core::json::JsonError> read_job_task(const nlohmann::json& value);
// The stored text of a task (a job row's payload), duplicate keys refused.
std::expected<JobTask, quor_core::json::JsonError> read_job_task_text(std::string_view text);

}  // namespace engine::jobs
