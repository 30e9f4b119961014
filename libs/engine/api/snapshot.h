#pragma once

// The page's snapshot as records of the API: every project's card, the
// folders, the jobs worth showing and the settings, each written from its
// field table (records_projects.cpp, records_settings.cpp).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/api/job.h"
#include "engine/api/settings.h"
#include "quor-core/choices.h"
#include "quor-core/vocab.h"

namespace engine::api {

// The project card: what the project list and the board's header show of
// one project.
struct ProjectSummary {
  std::string id;  // decimal
  quor_core::Store store = quor_core::Store::Apple;
  quor_core::ProjectKind kind = quor_core::ProjectKind::Mine;
  std::string name;
  std::optional<std::string> app_id;    // absent for brainstorm projects
  std::optional<std::string> icon_url;  // only what sanitize_icon_url lets through
  std::optional<std::string> developer;
  std::optional<std::string> folder_id;  // decimal
  std::int64_t order = 0;
  std::vector<std::string> markets;  // in market position order
  std::string main_market;
  std::optional<std::string> brief;
  quor_core::CheckSchedule auto_check = quor_core::CheckSchedule::Inherit;
  std::uint32_t keyword_count = 0;        // visible keywords
  std::uint32_t top10_count = 0;          // visible keywords ranked 1 to 10 in the main market
  std::optional<std::string> checked_at;  // RFC 3339, whole seconds
  bool busy = false;                      // a job of the project is queued or running
  // Distinct (market, phrase) searches of visible keywords, checked at
  // least once or never.
  std::uint32_t checked_phrases = 0;
  std::uint32_t unchecked_phrases = 0;
  std::string audit_step = "idle";  // the optimizer's step
};

struct Folder {
  std::string id;  // decimal
  std::string name;
  std::int64_t order = 0;
};

struct Snapshot {
  std::vector<ProjectSummary> projects;  // outside any folder first, then by folder and position
  std::vector<Folder> folders;           // by position, then id
  // The active jobs in queue order, then the newest finished ones among the
  // newest jobs of the queue.
  std::vector<Job> jobs;
  Settings settings;
};

// Every member present, an absent value as null; keys by byte.
nlohmann::json to_value(const ProjectSummary& summary);
nlohmann::json to_value(const Folder& folder);
nlohmann::json to_value(const Snapshot& snapshot);

}  // namespace engine::api
