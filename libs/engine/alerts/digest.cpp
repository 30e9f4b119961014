/*
 * Builds the digest's lines by keeping the stored rank alerts created after a mark, in their input
 * order, and pairing each with its project's name. The name comes from a linear search of the
 * given projects.
 */
#include "engine/alerts/digest.h"

#include <algorithm>
#include <string>

namespace engine::alerts {
namespace {

namespace repos = storage::repos;

// A linear scan in which the first project with a matching id wins. An id with no project gives an
// empty name, not an error.
std::string project_name(std::span<const repos::Project> projects, std::int64_t id) {
  const auto found =
      std::ranges::find_if(projects, [&](const repos::Project& p) { return p.id == id; });
  return found == projects.end() ? std::string() : found->name;
}

}  // namespace

std::vector<AlertLine> digest_lines(std::span<const repos::RankAlertRow> alerts,
                                    std::span<const repos::Project> projects,
                                    quor_core::TimePoint mark) {
  std::vector<AlertLine> lines;
  for (const repos::RankAlertRow& alert : alerts) {
    if (alert.created_at <= mark) continue;
    lines.push_back({.project = project_name(projects, alert.project_id),
                     .phrase = alert.phrase,
                     .country = alert.country,
                     .from = alert.from_rank,
                     .to = alert.to_rank});
  }
  return lines;
}

}  // namespace engine::alerts
