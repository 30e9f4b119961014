/*
 * Fetches App Store Connect analytics for one app by walking the API's chain of resources. It
 * reads the app's ongoing report requests, then each category's standard report, that report's
 * daily instances, and each instance's segments, whose downloads all fold into one
 * AnalyticsAccumulator. Every listing goes through list_of, which checks the id before putting it
 * in a path and reads all pages. When no usable request exists, one is created and nothing more is
 * read; any failed step returns an error, so no partial rows leave fetch_asc_analytics.
 */
#include "console-apple/analytics.h"

#include <algorithm>
#include <array>
#include <optional>

#include <nlohmann/json.hpp>

#include "console-apple/paths.h"
#include "console-apple/report_segment.h"
#include "console-apple/request.h"
#include "console-apple/resources.h"
#include "quor-core/text/ascii.h"
#include "quor-core/try.h"

namespace console_apple {
namespace {

// A report category, the word its standard report's name holds, and the
// reader of its files.
struct ReportCategory {
  // The value sent in filter[category]. It must hold only upper-case ASCII letters and
  // underscores.
  std::string_view category;
  // Matched against the report name after that name is lowered, so it must itself be lower case.
  std::string_view name_part;
  ReportKind kind;
};

// Instances are processed, and their ids recorded in Data, in this order: engagement, then
// downloads.
constexpr std::array<ReportCategory, 2> kReportCategories = {{
    {"APP_STORE_ENGAGEMENT", "discovery and engagement", ReportKind::Engagement},
    {"COMMERCE", "download", ReportKind::Downloads},
}};

struct ReportInstance {
  std::string id;
  // Empty when the attribute is missing or read_report_date cannot read it. Such instances are
  // skipped later.
  std::optional<std::chrono::year_month_day> processing_day;
};

// The list at "v1/{collection}/{id}/{relation}?{query}limit=200", the id
// checked first.
std::expected<std::vector<nlohmann::json>, AppleConsoleError> list_of(
    const AscClient& client, std::string_view collection, std::string_view id,
    std::string_view relation, std::string_view query, std::stop_token stop) {
  // The id goes unescaped into the path, so it is checked before the path is built.
  TRY(check_asc_resource_id(id));
  // With "apps", id 123, relation "analyticsReportRequests" and query
  // "filter[accessType]=ONGOING&", the path is
  // "v1/apps/123/analyticsReportRequests?filter[accessType]=ONGOING&" followed by kAscPageLimit. A
  // query must therefore be empty or end in "&".
  const std::string path = "v1/" + std::string(collection) + "/" + std::string(id) + "/" +
                           std::string(relation) + "?" + std::string(query) +
                           std::string(kAscPageLimit);
  return get_asc_paged(client, path, std::move(stop));
}

bool stopped_for_inactivity(const nlohmann::json& request) {
  const auto attributes = request.find("attributes");
  // A missing or non-object attributes member, like a missing or non-boolean flag, counts as not
  // stopped.
  if (attributes == request.end() || !attributes->is_object()) return false;
  const auto stopped = attributes->find("stoppedDueToInactivity");
  return stopped != attributes->end() && stopped->is_boolean() && stopped->get<bool>();
}

// The first ongoing request, in listing order, not stopped for inactivity.
std::expected<std::optional<std::string>, AppleConsoleError> usable_report_request(
    const AscClient& client, std::string_view app_id, std::stop_token stop) {
  const auto requests = TRY(list_of(client, "apps", app_id, "analyticsReportRequests",
                                    "filter[accessType]=ONGOING&", std::move(stop)));
  std::optional<std::string> usable;
  for (const nlohmann::json& request : requests) {
    // Every request's id is read, even after a usable one is chosen, so a malformed entry anywhere
    // in the list fails the whole step.
    std::string id = TRY(asc_resource_id(request));
    if (!usable && !stopped_for_inactivity(request)) usable = std::move(id);
  }
  return usable;
}

std::expected<void, AppleConsoleError> create_report_request(const AscClient& client,
                                                             std::string_view app_id,
                                                             std::stop_token stop) {
  TRY(check_asc_resource_id(app_id));
  const nlohmann::json body = {
      {"data",
       {{"type", "analyticsReportRequests"},
        {"attributes", {{"accessType", "ONGOING"}}},
        {"relationships", {{"app", {{"data", {{"type", "apps"}, {"id", app_id}}}}}}}}}};
  const std::string url = TRY(join_asc_path(client.base_url(), "v1/analyticsReportRequests"));
  const nlohmann::json answer =
      TRY(send_asc_request(client, netkit::HttpMethod::Post, url, &body, std::move(stop)));
  // The new request is not kept: the next fetch finds it by listing.
  const auto data = answer.is_object() ? answer.find("data") : answer.end();
  TRY(asc_resource_id(data != answer.end() ? *data : nlohmann::json()));
  return {};
}

// The id of the category's standard report: the first whose name, in
// ASCII lower case, holds the category's word and "standard" and not
// "pre-order".
std::expected<std::optional<std::string>, AppleConsoleError> standard_report(
    const AscClient& client, const std::string& request_id, const ReportCategory& category,
    std::stop_token stop) {
  // The category goes unescaped into the query, hence the check. Both built-in categories pass it.
  const bool plain_category = std::ranges::all_of(
      category.category, [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
  if (!plain_category) {
    return std::unexpected(AppleConsoleError::InvalidInput{"invalid report category '" +
                                                           std::string(category.category) + "'"});
  }
  const auto reports =
      TRY(list_of(client, "analyticsReportRequests", request_id, "reports",
                  "filter[category]=" + std::string(category.category) + "&", std::move(stop)));
  std::optional<std::string> chosen;
  for (const nlohmann::json& report : reports) {
    std::string id = TRY(asc_resource_id(report));
    // A report without a name is read as an empty name, which holds neither word and is never
    // chosen. For example, a name "Foo Download Standard" lowers to "foo download standard" and
    // qualifies for COMMERCE.
    const std::string name = quor_core::ascii_lower(asc_attribute(report, "name").value_or(""));
    const bool standard = name.contains(category.name_part) && name.contains("standard") &&
                          !name.contains("pre-order");
    // The first qualifying report in listing order wins, but every id is still read and checked.
    if (!chosen && standard) chosen = std::move(id);
  }
  return chosen;
}

std::expected<std::vector<ReportInstance>, AppleConsoleError> daily_instances(
    const AscClient& client, const std::string& report_id, std::stop_token stop) {
  const auto listed = TRY(list_of(client, "analyticsReports", report_id, "instances",
                                  "filter[granularity]=DAILY&", std::move(stop)));
  std::vector<ReportInstance> instances;
  for (const nlohmann::json& instance : listed) {
    std::string id = TRY(asc_resource_id(instance));
    const auto date = asc_attribute(instance, "processingDate");
    // Instances whose date cannot be read are kept here with no day, so the caller can tell that
    // instances exist.
    instances.push_back({std::move(id), date ? read_report_date(*date) : std::nullopt});
  }
  return instances;
}

// Downloads every segment of the instance and folds it in as it unpacks.
std::expected<void, AppleConsoleError> fold_instance(const AscClient& client,
                                                     const ReportInstance& instance,
                                                     const ReportCategory& category,
                                                     AnalyticsAccumulator& sums,
                                                     std::stop_token stop) {
  // stop is copied, not moved, because each segment download below needs it too.
  const auto segments =
      TRY(list_of(client, "analyticsReportInstances", instance.id, "segments", "", stop));
  for (const nlohmann::json& segment : segments) {
    const auto url = asc_attribute(segment, "url");
    // A segment without a url is passed over silently.
    if (!url) continue;
    // A new fold per segment, each adding into the same shared sums and reading the file as the
    // category's kind.
    ReportFold fold(sums, category.kind);
    TRY(download_report_segment(client, *url, fold, stop));
    // The limit is checked after each segment, and a full accumulator ends the whole fetch with an
    // error.
    if (sums.full()) {
      return std::unexpected(AppleConsoleError::UnexpectedResponse{
          "the analytics reports hold more than " + std::to_string(kMaxAnalyticsSums) +
          " rows of days, sources and territories"});
    }
  }
  return {};
}

}  // namespace

std::expected<AscAnalyticsOutcome, AppleConsoleError> fetch_asc_analytics(
    const AscClient& client, std::string_view app_id, const std::set<std::string>& seen,
    std::chrono::year_month_day since, std::stop_token stop) {
  // stop is passed by copy throughout, since later calls still need it.
  const std::optional<std::string> request_id = TRY(usable_report_request(client, app_id, stop));
  if (!request_id) {
    TRY(create_report_request(client, app_id, stop));
    return AscAnalyticsOutcome{AscAnalyticsOutcome::Requested{}};
  }
  AnalyticsAccumulator sums;
  AscAnalyticsOutcome::Data data;
  bool any_instance = false;
  for (const ReportCategory& category : kReportCategories) {
    const auto report_id = TRY(standard_report(client, *request_id, category, stop));
    // A category without a standard report adds nothing. If neither category lists an instance,
    // the result is Pending.
    if (!report_id) continue;
    const std::vector<ReportInstance> instances = TRY(daily_instances(client, *report_id, stop));
    // Counts instances before the day and seen filters, so if every instance was skipped the
    // result is Data with empty rows and ids, not Pending.
    any_instance = any_instance || !instances.empty();
    for (const ReportInstance& instance : instances) {
      // An instance is folded in only if its processing day is known, no earlier than since, and
      // its id is not in seen.
      if (!instance.processing_day || *instance.processing_day < since ||
          seen.contains(instance.id)) {
        continue;
      }
      TRY(fold_instance(client, instance, category, sums, stop));
      // The id is recorded only after all of the instance's segments have folded in.
      data.instances.push_back(instance.id);
    }
  }
  if (!any_instance) return AscAnalyticsOutcome{AscAnalyticsOutcome::Pending{}};
  // Rows are read once, after both categories, so they sum across engagement and download files.
  data.rows = sums.rows();
  return AscAnalyticsOutcome{std::move(data)};
}

}  // namespace console_apple
