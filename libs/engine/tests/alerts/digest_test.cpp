/*
 * Checks that digest_lines turns rank alert rows into digest lines in the rows' own order, giving
 * each line its project's name and leaving the name empty when the project is not in the given
 * list.
 */
#include "engine/alerts/digest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace engine::alerts {
namespace {

namespace repos = storage::repos;
using namespace std::chrono_literals;
using quor_core::TimePoint;

TEST(DigestLines, KeepTheListOrderAndNameMissingProjectsEmpty) {
  const TimePoint mark = quor_core::from_unix_millis(1'700'000'000'000);
  const auto alert = [&](std::int64_t project, TimePoint at, std::string phrase) {
    repos::RankAlertRow row;
    row.project_id = project;
    row.phrase = std::move(phrase);
    row.country = "us";
    row.from_rank = 3;
    row.created_at = at;
    return row;
  };
  repos::Project known{};
  known.id = 1;
  known.name = "Notes";
  const std::vector<repos::RankAlertRow> alerts = {
      alert(2, mark + 2ms, "b"), alert(1, mark + 1ms, "a"), alert(1, mark, "at the mark")};
  // The row created exactly at mark has no line, so only rows after the cutoff are kept; project 2
  // is not among the known projects, so its line's name is empty.
  const std::vector<AlertLine> expected = {{"", "b", "us", 3, std::nullopt},
                                           {"Notes", "a", "us", 3, std::nullopt}};
  EXPECT_EQ(digest_lines(alerts, std::vector{known}, mark), expected);
}

}  // namespace
}  // namespace engine::alerts
