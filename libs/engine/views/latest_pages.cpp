/*
 * Holds a project's latest pages sorted by keyword id and finds one keyword's run of pages by
 * binary search.
 */
#include "engine/views/latest_pages.h"

#include <algorithm>

namespace engine::views {

using storage::repos::ProjectPage;

LatestPages::LatestPages(std::vector<ProjectPage> pages) : pages_(std::move(pages)) {}

std::span<const ProjectPage> LatestPages::of_keyword(std::int64_t keyword_id) const {
  // This depends on pages_ being sorted by keyword id. The first search skips smaller ids and the
  // second stops at the first larger id, so an absent id gives an empty span.
  const auto first = std::partition_point(pages_.begin(), pages_.end(),
                                          [&](const auto& p) { return p.keyword_id < keyword_id; });
  const auto last = std::partition_point(first, pages_.end(),
                                         [&](const auto& p) { return p.keyword_id == keyword_id; });
  return {first, last};
}

}  // namespace engine::views
