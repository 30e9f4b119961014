#pragma once

// Rank check tests: an engine whose stores are the fake store host, with
// throttle pauses that take no time, a host that records notifications and
// an alert sender that records deliveries; App Store search answers built
// from ordered app ids; projects seeded with keywords and earlier pages.
#include <cstdint>
#include <expected>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/action_keywords.h"
#include "engine/core/host.h"
#include "libs/engine/tests/app_store_answers.h"
#include "libs/engine/tests/quiet_host.h"
#include "libs/engine/tests/recording_alerts.h"
#include "libs/engine/tests/store_fixture.h"
#include "storage/repos/snapshots.h"

namespace engine::testing {

// The store app id of every test project.
inline constexpr std::string_view kAppId = "555";

// Records the notifications it is asked to show; everything else is a
// no-op answer.
class NotifyingHost final : public QuietHost {
 public:
  void notify(std::string_view title, std::string_view body) override {
    shown.emplace_back(title, body);
  }

  std::vector<std::pair<std::string, std::string>> shown;  // title, body
};

// Thirty rival apps, with the project's app put at `rank` (1-based) or left
// out.
std::vector<std::string> page_ranking(std::optional<int> rank);

// One row of the check log as the run wrote it.
struct LogRow {
  std::string country;
  std::string phrase;
  std::string outcome;
  std::optional<std::string> error;

  friend bool operator==(const LogRow&, const LogRow&) = default;
  friend void PrintTo(const LogRow& row, std::ostream* out) {
    *out << row.country << " " << row.phrase << " " << row.outcome << " "
         << row.error.value_or("(no error)");
  }
};

class RankCheckTest : public StoreEngineTest {
 protected:
  RankCheckTest();

  // A new engine on the same database whose pauses take `scale` times
  // their length.
  void reopen(double pause_scale);

  // An App Store project of kAppId in these markets, main market "us".
  std::int64_t add_project(const std::vector<std::string>& markets,
                           const std::string& name = "Pix");
  // Deletes the project with its keywords, log rows and alerts, so a case
  // of a table can add the app again.
  void remove_project(std::int64_t project);
  // A keyword with one term per (country, phrase).
  std::int64_t add_keyword(std::int64_t project, const std::string& label,
                           const std::vector<std::pair<std::string, std::string>>& terms);
  // An App Store page of `days_back` days before the clock's day.
  void store_page(const std::string& country, const std::string& phrase, int days_back,
                  std::optional<int> rank);

  // Sends check.run and runs the job it queued on this thread.
  std::expected<void, ApiError> check(api::CheckRun action);
  // The same for the whole project, unforced.
  std::expected<void, ApiError> check(std::int64_t project);

  std::vector<LogRow> check_log();
  // Today's stored page of the search.
  storage::repos::SerpSnapshot todays_page(const std::string& country, const std::string& phrase);
  std::optional<quor_core::TimePoint> last_checked(std::int64_t project);
  std::int64_t count(std::string_view table);

  // Progress notes and rank alerts the run sent, in order.
  struct RunEvents {
    std::vector<std::string> progress;  // "done/total note"
    std::vector<nlohmann::json> alerts;
  };
  RunEvents run_events();

  std::shared_ptr<NotifyingHost> host_ = std::make_shared<NotifyingHost>();
  std::shared_ptr<RecordingAlerts> sent_ = std::make_shared<RecordingAlerts>();
  // Stops the job that check() runs.
  std::stop_source stop_;
};

}  // namespace engine::testing
