/*
 * Orders a project's rank check lookups. plan_rank_check reads the project's market phrases,
 * retain_allowed_markets drops countries outside the optional filter, and group_check_phrases puts
 * the main country first and deals out the rest in turns.
 */
#include "engine/checks/rank_check_plan.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/base/db_call.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"

namespace engine::checks {
namespace {

struct CountryGroup {
  std::string country;
  std::vector<CheckRow> rows;
};

// Groups keep the order in which countries first appear; each row scans the groups linearly, so
// the cost grows with rows times countries.
std::vector<CountryGroup> group_by_country(std::vector<CheckRow> rows) {
  std::vector<CountryGroup> groups;
  for (CheckRow& row : rows) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const CountryGroup& g) { return g.country == row.country; });
    if (group == groups.end()) group = groups.insert(groups.end(), CountryGroup{row.country, {}});
    group->rows.push_back(std::move(row));
  }
  return groups;
}

}  // namespace

std::vector<CheckRow> retain_allowed_markets(
    std::vector<CheckRow> rows, const std::optional<std::vector<std::string>>& markets) {
  if (!markets) return rows;
  std::erase_if(rows, [&](const CheckRow& row) {
    return std::find(markets->begin(), markets->end(), row.country) == markets->end();
  });
  return rows;
}

std::vector<CheckRow> group_check_phrases(std::vector<CheckRow> rows,
                                          std::string_view main_country) {
  const std::size_t total = rows.size();
  std::vector<CountryGroup> groups = group_by_country(std::move(rows));
  std::vector<CheckRow> plan;
  plan.reserve(total);
  // Row countries are compared byte for byte with the lower-cased main country, so a row stored as
  // "US" would not join main "us".
  const std::string main = quor_core::ascii_lower(main_country);
  const auto main_group = std::find_if(groups.begin(), groups.end(),
                                       [&](const CountryGroup& g) { return g.country == main; });
  if (main_group != groups.end()) {
    std::move(main_group->rows.begin(), main_group->rows.end(), std::back_inserter(plan));
    groups.erase(main_group);
  }
  // Each pass takes the pass-th row of every remaining group: groups de [a, b] and fr [c] give a,
  // c on pass 0 and b on pass 1. The loop ends once every row is placed, because shorter groups
  // simply skip later passes.
  for (std::size_t pass = 0; plan.size() < total; ++pass) {
    for (CountryGroup& group : groups) {
      if (pass < group.rows.size()) plan.push_back(std::move(group.rows[pass]));
    }
  }
  return plan;
}

std::expected<std::vector<CheckRow>, ApiError> plan_rank_check(
    storage::Connection& conn, const storage::repos::Project& project,
    const std::optional<std::vector<std::string>>& markets) {
  auto rows = TRY(from_storage(storage::repos::list_project_market_phrases(conn, project.id)));
  return group_check_phrases(retain_allowed_markets(std::move(rows), markets),
                             project.main_country);
}

}  // namespace engine::checks
