/*
 * Builds the per-term newest-page view from one joined query. Each row is mapped through
 * map_snapshot_row from column 2, then trimmed to rank, volume and the first kProjectPageCards
 * cards. One SharedCards lives for the whole query, so equal cards across rows end up as one
 * shared pointer.
 */
#include "storage/repos/project_pages.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "quor-core/try.h"
#include "storage/own/sql_access.h"
#include "storage/repos/snapshots.h"
#include "storage/sql_text.h"

namespace storage::repos {
namespace {

using quor_core::AppSummary;

// The cards of one read, each distinct card held once.
class SharedCards {
 public:
  // Cards are bucketed by id and then compared whole, so two cards with one id but different
  // content are both kept. An equal held card is returned; otherwise the new card is appended and
  // returned.
  std::shared_ptr<const AppSummary> share(AppSummary card) {
    std::vector<std::shared_ptr<const AppSummary>>& same_id = by_id_[card.id];
    for (const auto& held : same_id) {
      if (*held == card) return held;
    }
    return same_id.emplace_back(std::make_shared<const AppSummary>(std::move(card)));
  }

 private:
  std::unordered_map<std::string, std::vector<std::shared_ptr<const AppSummary>>> by_id_;
};

}  // namespace

std::expected<std::vector<ProjectPage>, StorageError> latest_project_pages(
    Connection& conn, std::int64_t project_id) {
  // The app id comes last so that a bad stored value fails at the column it
  // fails at in the snapshot reads.
  static const std::string sql =
      "SELECT t.keyword_id, t.country, s." + prefix_column_list(kSnapshotColumns, "s") +
      ", p.store_app_id FROM projects p JOIN keywords k ON k.project_id = p.id JOIN terms t ON "
      "t.keyword_id = k.id JOIN project_markets m ON m.project_id = p.id AND m.country = "
      "t.country JOIN serp_snapshots s ON s.id = (SELECT s2.id FROM serp_snapshots s2 WHERE "
      "s2.store = p.store AND s2.country = t.country AND s2.phrase = t.phrase ORDER BY s2.day "
      "DESC LIMIT 1) WHERE p.id = ?1 ORDER BY t.keyword_id, m.position";
  // The app id follows t.keyword_id, t.country and the snapshot columns that start at index 2.
  // Index 12 therefore presumes ten snapshot columns, so changing kSnapshotColumns moves it.
  constexpr int kAppIdColumn = 12;
  auto stmt = TRY(sql_of(conn).prepare_cached(sql));
  // The cards are shared only within this one call. Each read starts with an empty map.
  SharedCards cards;
  return stmt.query_all(
      [&](const Row& row) -> std::expected<ProjectPage, StorageError> {
        ProjectPage page;
        page.keyword_id = TRY(row.get<std::int64_t>(0));
        page.country = TRY(row.get<std::string>(1));
        SerpSnapshot snapshot = TRY(map_snapshot_row(row, 2));
        page.phrase = std::move(snapshot.phrase);
        page.app_rank =
            own_rank(TRY(row.get<std::optional<std::string>>(kAppIdColumn)), snapshot.result_ids);
        page.volume = snapshot.volume;
        // A page of 25 results keeps 10 cards; a page of 4 keeps 4.
        const std::size_t kept = std::min(snapshot.top.size(), kProjectPageCards);
        page.top.reserve(kept);
        for (std::size_t i = 0; i < kept; ++i) {
          page.top.push_back(cards.share(std::move(snapshot.top[i])));
        }
        return page;
      },
      project_id);
}

}  // namespace storage::repos
