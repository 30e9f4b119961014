#pragma once

// The newest stored search page of each term of a project in its markets,
// reduced to what the project's board and card read of it: the project
// app's position, the volume and the first cards. A large project has
// thousands of such pages; the full result lists and the cards repeated
// from page to page are not kept.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quor-core/app_summary.h"
#include "storage/connection.h"
#include "storage/error.h"

namespace storage::repos {

// The cards kept of each page.
inline constexpr std::size_t kProjectPageCards = 10;

struct ProjectPage {
  std::int64_t keyword_id = 0;
  std::string country;
  std::string phrase;  // the page's spelling
  // The 1-based position of the first result equal to the project's store
  // app id; absent when the app is not among the results or the project has
  // none.
  std::optional<std::uint32_t> app_rank;
  std::optional<std::uint8_t> volume;
  // The page's first cards in result order; equal cards of different pages
  // of one read are one shared card.
  std::vector<std::shared_ptr<const quor_core::AppSummary>> top;
};

// One entry per term of the project (hidden keywords included) whose
// country is a project market and whose search was ever stored; by keyword
// id, then market position. Each page is checked whole as it is read: a
// stored value that a snapshot read refuses fails this read the same way.
std::expected<std::vector<ProjectPage>, StorageError> latest_project_pages(Connection& conn,
                                                                           std::int64_t project_id);

}  // namespace storage::repos
