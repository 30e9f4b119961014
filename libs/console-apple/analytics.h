#pragma once

// The App Store half of the store-analytics import: for one app, make sure
// an ongoing analytics report request exists, find the standard daily
// reports (discovery and engagement; downloads), download every daily
// instance not imported before, and sum their files per day, traffic
// source and territory.
#include <chrono>
#include <expected>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console-apple/client.h"
#include "console-apple/error.h"
#include "console-apple/report_table.h"

namespace console_apple {

struct AscAnalyticsOutcome {
  // No usable report request existed; one was created now. Nothing else
  // was read: the next fetch finds it by listing.
  struct Requested {};
  // A request exists but neither category lists a daily instance yet.
  struct Pending {};
  // Reports exist: the rows of every instance downloaded now, and those
  // instances' ids in the order they were processed (both may be empty).
  struct Data {
    std::vector<AscAnalyticsRow> rows;
    std::vector<std::string> instances;
  };
  std::variant<Requested, Pending, Data> kind;
};

// `seen`: instance ids imported before, skipped; `since`: the oldest
// processing day still wanted. Any failure ends the whole fetch with no
// rows and no ids, so the caller imports all of a refresh or nothing.
std::expected<AscAnalyticsOutcome, AppleConsoleError> fetch_asc_analytics(
    const AscClient& client, std::string_view app_id, const std::set<std::string>& seen,
    std::chrono::year_month_day since, std::stop_token stop = {});

}  // namespace console_apple
