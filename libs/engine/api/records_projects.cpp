// Projects, folders and jobs.
#include "engine/api/declaration_groups.h"
#include "quor-core/choices.h"

namespace engine::api {
namespace {

constexpr Field kProjectSummary[] = {
    {"id", "string"},
    {"store", "Store"},
    {"kind", "ProjectKind"},
    {"name", "string"},
    {"appId", "string | null"},
    {"iconUrl", "string | null"},
    {"developer", "string | null"},
    {"folderId", "string | null"},
    {"order", "number"},
    {"markets", "Array<string>", kRequired, {" Tracked country codes."}},
    {"mainMarket", "string"},
    {"brief", "string | null"},
    {"autoCheck", "Schedule"},
    {"keywordCount", "number"},
    {"top10Count", "number"},
    {"checkedAt", "string | null"},
    {"busy", "boolean"},
    {"checkedPhrases",
     "number",
     kRequired,
     {" Distinct (market, phrase) searches of visible keywords that have been",
      " checked at least once / never."}},
    {"uncheckedPhrases", "number"},
    {"auditStep",
     "OptimizerStep",
     kRequired,
     {" Listing audit progress (`idle` = never started)."}},
};

constexpr Field kFolder[] = {
    {"id", "string"},
    {"name", "string"},
    {"order", "number"},
};

constexpr std::string_view kJobKind[] = {"check",    "popularity", "brainstorm", "suggest",
                                         "localize", "optimizer",  "publish",    "import",
                                         "resync",   "assistant"};

constexpr std::string_view kJobStatus[] = {"queued", "running", "done", "failed", "stopped"};

constexpr Field kJob[] = {
    {"id", "string"},
    {"kind", "JobKind"},
    {"projectId", "string | null"},
    {"label", "string"},
    {"status", "JobStatus"},
    {"done", "number"},
    {"total", "number"},
    {"etaSeconds", "number | null"},
    {"startedAt", "string | null"},
    {"finishedAt", "string | null"},
    {"error", "string | null"},
    {"manual", "boolean"},
    {"message",
     "string | null",
     kRequired,
     {" Latest progress note (e.g. the phrase being checked)."}},
    {"pausedUntil",
     "string | null",
     kRequired,
     {" Set while the store is throttling us; the job resumes by itself."}},
};

constexpr Declaration kProjectsDeclarations[] = {
    enumeration("Schedule", quor_core::kCheckScheduleNames),
    enumeration("ProjectKind", quor_core::kProjectKindNames),
    record("ProjectSummary", kProjectSummary),
    record("Folder", kFolder),
    enumeration("JobKind", kJobKind),
    enumeration("JobStatus", kJobStatus),
    record("Job", kJob),
};

}  // namespace

std::span<const Declaration> project_declarations() {
  return kProjectsDeclarations;
}

}  // namespace engine::api
