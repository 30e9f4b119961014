// Projects, folders and jobs.
#include <nlohmann/json.hpp>

#include "engine/api/declaration_groups.h"
#include "engine/api/job.h"
#include "engine/api/record_fields.h"
#include "engine/api/snapshot.h"
#include "quor-core/choices.h"
#include "quor-core/json/store_names.h"

namespace engine::api {
namespace {

// The kind by its name (quor-core names the kinds but gives them no JSON
// form of their own).
std::string_view project_kind_name(const quor_core::ProjectKind& kind) {
  // Indexes the names by the enum's numeric value, so the kind's value must be a valid index into
  // kProjectKindNames, in the same order as that array.
  return quor_core::kProjectKindNames[static_cast<std::size_t>(kind)];
}

// Every entry is a written_field, and no reader is built from this table here. kind leaves as its
// name through project_kind_name.
constexpr Field kProjectSummary[] = {
    written_field<&ProjectSummary::id>("id", "string"),
    written_field<&ProjectSummary::store>("store", "Store"),
    written_field<&ProjectSummary::kind, &project_kind_name>("kind", "ProjectKind"),
    written_field<&ProjectSummary::name>("name", "string"),
    written_field<&ProjectSummary::app_id>("appId", "string | null"),
    written_field<&ProjectSummary::icon_url>("iconUrl", "string | null"),
    written_field<&ProjectSummary::developer>("developer", "string | null"),
    written_field<&ProjectSummary::folder_id>("folderId", "string | null"),
    written_field<&ProjectSummary::order>("order", "number"),
    written_field<&ProjectSummary::markets>("markets", "Array<string>", kRequired,
                                            {" Tracked country codes."}),
    written_field<&ProjectSummary::main_market>("mainMarket", "string"),
    written_field<&ProjectSummary::brief>("brief", "string | null"),
    written_field<&ProjectSummary::auto_check>("autoCheck", "Schedule"),
    written_field<&ProjectSummary::keyword_count>("keywordCount", "number"),
    written_field<&ProjectSummary::top10_count>("top10Count", "number"),
    written_field<&ProjectSummary::checked_at>("checkedAt", "string | null"),
    written_field<&ProjectSummary::busy>("busy", "boolean"),
    written_field<&ProjectSummary::checked_phrases>(
        "checkedPhrases", "number", kRequired,
        {" Distinct (market, phrase) searches of visible keywords that have been",
         " checked at least once / never."}),
    written_field<&ProjectSummary::unchecked_phrases>("uncheckedPhrases", "number"),
    written_field<&ProjectSummary::audit_step>(
        "auditStep", "OptimizerStep", kRequired,
        {" Listing audit progress (`idle` = never started)."}),
};

// These entries are written only, and each key holds the member's value as it is.
constexpr Field kFolder[] = {
    written_field<&Folder::id>("id", "string"),
    written_field<&Folder::name>("name", "string"),
    written_field<&Folder::order>("order", "number"),
};

// Unlike the summary table, these are read-write fields, and to_value writes them through
// write_fields.
constexpr Field kJob[] = {
    field<&Job::id>("id", "string"),
    field<&Job::kind>("kind", "JobKind"),
    field<&Job::project_id>("projectId", "string | null"),
    field<&Job::label>("label", "string"),
    field<&Job::status>("status", "JobStatus"),
    field<&Job::done>("done", "number"),
    field<&Job::total>("total", "number"),
    field<&Job::eta_seconds>("etaSeconds", "number | null"),
    field<&Job::started_at>("startedAt", "string | null"),
    field<&Job::finished_at>("finishedAt", "string | null"),
    field<&Job::error>("error", "string | null"),
    field<&Job::manual>("manual", "boolean"),
    field<&Job::message>("message", "string | null", kRequired,
                         {" Latest progress note (e.g. the phrase being checked)."}),
    field<&Job::paused_until>(
        "pausedUntil", "string | null", kRequired,
        {" Set while the store is throttling us; the job resumes by itself."}),
};

// Stops the build if a Job field has no writer.
static_assert(every_field_written(kJob));

// The Schedule and ProjectKind names come straight from quor_core, so the declaration lists the
// same names the writers use.
constexpr Declaration kProjectsDeclarations[] = {
    enumeration("Schedule", quor_core::kCheckScheduleNames),
    enumeration("ProjectKind", quor_core::kProjectKindNames),
    record("ProjectSummary", kProjectSummary),
    record("Folder", kFolder),
    enumeration("JobKind", kJobKindNames),
    enumeration("JobStatus", kJobStatusNames),
    record("Job", kJob),
};

}  // namespace

// Returns a span over a static array, so it is valid for the whole run.
std::span<const Declaration> project_declarations() {
  return kProjectsDeclarations;
}

// Lets the JSON layer find the JobKind and JobStatus names by type, through tag dispatch.
std::span<const std::string_view> json_enum_names(quor_core::json::Tag<JobKind>) {
  return kJobKindNames;
}

std::span<const std::string_view> json_enum_names(quor_core::json::Tag<JobStatus>) {
  return kJobStatusNames;
}

// Each to_value writes through its table into nlohmann::json, so the keys come out sorted.
nlohmann::json to_value(const Job& job) {
  return write_fields(kJob, &job);
}

nlohmann::json to_value(const ProjectSummary& summary) {
  return write_fields(kProjectSummary, &summary);
}

nlohmann::json to_value(const Folder& folder) {
  return write_fields(kFolder, &folder);
}

}  // namespace engine::api
