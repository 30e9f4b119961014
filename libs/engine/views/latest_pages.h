#pragma once

// The newest stored search page of each term of a project in its markets,
// of any day, read once per board. The row summaries and the competitor
// lists walk them; nothing here queries.
#include <cstdint>
#include <span>
#include <vector>

#include "storage/repos/project_pages.h"

namespace engine::views {

class LatestPages {
 public:
  // The pages as latest_project_pages lists them: by keyword id, then
  // market position.
  explicit LatestPages(std::vector<storage::repos::ProjectPage> pages);

  // Every page, by keyword id; a keyword's pages in market order.
  std::span<const storage::repos::ProjectPage> all() const { return pages_; }
  // The pages of one keyword, in market order.
  std::span<const storage::repos::ProjectPage> of_keyword(std::int64_t keyword_id) const;

 private:
  std::vector<storage::repos::ProjectPage> pages_;
};

}  // namespace engine::views
