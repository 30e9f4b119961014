#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-apple/analytics.h"
#include "console-apple/report_segment.h"
#include "libs/console-apple/tests/fake_asc.h"

namespace console_apple {
namespace {

using namespace std::chrono;
using nlohmann::json;
using testing::FakeAsc;
using testing::gzip;
using testing::page;
using testing::resource;
using testing::single;

const fakes::Headers kBytes = {{"Content-Type", "application/octet-stream"}};

constexpr std::string_view kEngagementFile =
    "Date\tApp Name\tEvent\tSource Type\tTerritory\tCounts\n"
    "2024-09-20\tNotes\tImpression\tApp Store Search\tUS\t120\n"
    "2024-09-20\tNotes\tPage view\tApp Store Search\tUS\t30\n";
constexpr std::string_view kDownloadsFile =
    "Date\tDownload Type\tSource Type\tTerritory\tCounts\n"
    "2024-09-20\tFirst-time download\tApp Store Search\tUS\t7\n"
    "2024-09-21\tRedownload\tApp Referrer\tFR\t2\n";

std::string outcome_text(const std::expected<AscAnalyticsOutcome, AppleConsoleError>& outcome) {
  if (!outcome) return outcome.error().message();
  if (std::holds_alternative<AscAnalyticsOutcome::Requested>(outcome->kind)) return "requested";
  if (std::holds_alternative<AscAnalyticsOutcome::Pending>(outcome->kind)) return "pending";
  const auto& data = std::get<AscAnalyticsOutcome::Data>(outcome->kind);
  std::string text = "data";
  for (const auto& id : data.instances) text += " " + id;
  for (const auto& row : data.rows) {
    text += " | " + std::to_string(static_cast<unsigned>(row.day.day())) + " " +
            std::string(to_text(row.source)) + " " + row.territory + " " +
            std::to_string(row.impressions) + "/" + std::to_string(row.page_views) + "/" +
            std::to_string(row.downloads);
  }
  return text;
}

// An app with one usable report request whose two standard reports have
// the daily instances given.
struct ReportsFixture {
  FakeAsc fake;

  ReportsFixture(std::vector<json> engagement_instances, std::vector<json> download_instances) {
    fake.server.on("GET", "/v1/apps/app-1/analyticsReportRequests",
                   {{200, page({resource("analyticsReportRequests", "req-stopped",
                                         {{"stoppedDueToInactivity", true}}),
                                resource("analyticsReportRequests", "req-1",
                                         {{"stoppedDueToInactivity", false}})})}});
    // Reports of both categories come from one route: the category is in
    // the query, so each listing takes the next reply.
    fake.server.on(
        "GET", "/v1/analyticsReportRequests/req-1/reports",
        {{200, page({resource("analyticsReports", "r-pre",
                              {{"name", "App Store Discovery and Engagement Standard Pre-Order"}}),
                     resource("analyticsReports", "r-eng",
                              {{"name", "APP STORE DISCOVERY AND ENGAGEMENT STANDARD"}}),
                     resource("analyticsReports", "r-eng-2",
                              {{"name", "App Store Discovery and Engagement Standard"}})})},
         {200,
          page({resource("analyticsReports", "r-detailed", {{"name", "App Downloads Detailed"}}),
                resource("analyticsReports", "r-dl", {{"name", "App Downloads Standard"}})})}});
    fake.server.on("GET", "/v1/analyticsReports/r-eng/instances",
                   {{200, page(engagement_instances)}});
    fake.server.on("GET", "/v1/analyticsReports/r-dl/instances", {{200, page(download_instances)}});
  }

  // The instance's segments: files served by the same fake.
  void segments(const std::string& instance, const std::vector<std::string>& files,
                bool gzipped = true) {
    std::vector<json> listed;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string path = "/files/" + instance + "-" + std::to_string(i) + ".gz";
      fake.server.on("GET", path, {{200, gzipped ? gzip(files[i]) : files[i], kBytes}});
      listed.push_back(resource("analyticsReportSegments", instance + "-s" + std::to_string(i),
                                {{"url", fake.server.url(path)}}));
    }
    listed.push_back(resource("analyticsReportSegments", "no-url"));
    fake.server.on("GET", "/v1/analyticsReportInstances/" + instance + "/segments",
                   {{200, page(listed)}});
  }
};

json instance(std::string id, json processing_date) {
  return resource("analyticsReportInstances", id, {{"processingDate", processing_date}});
}

constexpr year_month_day kSince = 2024y / September / 20d;

TEST(AscAnalytics, DownloadsTheNewDailyInstancesOfBothReportsAndSumsThem) {
  ReportsFixture fixture({instance("e-old", "2024-09-19"), instance("e-1", " 2024-09-20 "),
                          instance("e-seen", "2024-09-21"), instance("e-undated", nullptr),
                          instance("e-bad-date", "yesterday")},
                         {instance("d-1", "09/21/2024")});
  fixture.segments("e-1", {std::string(kEngagementFile), std::string(kEngagementFile)});
  fixture.segments("d-1", {std::string(kDownloadsFile)}, false);
  const auto outcome = fetch_asc_analytics(*fixture.fake.client(), "app-1", {"e-seen"}, kSince);
  EXPECT_EQ(outcome_text(outcome),
            "data e-1 d-1 | 20 search us 240/60/7 | 21 app_referrer fr 0/0/2");

  std::vector<std::string> targets;
  for (const auto& sent : fixture.fake.sent()) targets.push_back(sent.target);
  EXPECT_EQ(targets,
            (std::vector<std::string>{
                "/v1/apps/app-1/analyticsReportRequests?filter[accessType]=ONGOING&limit=200",
                "/v1/analyticsReportRequests/req-1/"
                "reports?filter[category]=APP_STORE_ENGAGEMENT&limit=200",
                "/v1/analyticsReports/r-eng/instances?filter[granularity]=DAILY&limit=200",
                "/v1/analyticsReportInstances/e-1/segments?limit=200",
                "/files/e-1-0.gz",
                "/files/e-1-1.gz",
                "/v1/analyticsReportRequests/req-1/reports?filter[category]=COMMERCE&limit=200",
                "/v1/analyticsReports/r-dl/instances?filter[granularity]=DAILY&limit=200",
                "/v1/analyticsReportInstances/d-1/segments?limit=200",
                "/files/d-1-0.gz",
            }));
  // Report files are fetched without the token.
  for (const auto& request : fixture.fake.server.requests()) {
    EXPECT_EQ(request.header("Authorization").empty(), request.path.starts_with("/files/"))
        << request.path;
  }
}

TEST(AscAnalytics, SaysWhenReportsAreOnlyRequestedOrNotReadyYet) {
  // Seen and old instances still make the reports ready, with nothing new.
  ReportsFixture seen_only({instance("e-old", "2024-09-19")}, {instance("d-1", "2024-09-21")});
  EXPECT_EQ(outcome_text(fetch_asc_analytics(*seen_only.fake.client(), "app-1", {"d-1"}, kSince)),
            "data");

  ReportsFixture none_yet({}, {});
  EXPECT_EQ(outcome_text(fetch_asc_analytics(*none_yet.fake.client(), "app-1", {}, kSince)),
            "pending");

  ReportsFixture no_standard_report({instance("e-1", "2024-09-20")}, {});
  no_standard_report.fake.server.on(
      "GET", "/v1/analyticsReportRequests/req-1/reports",
      {{200, page({resource("analyticsReports", "r-eng",
                            {{"name", "Discovery and Engagement Detailed"}})})}});
  EXPECT_EQ(
      outcome_text(fetch_asc_analytics(*no_standard_report.fake.client(), "app-1", {}, kSince)),
      "pending");

  for (const std::string& listed :
       {page({}),
        page({resource("analyticsReportRequests", "req-0", {{"stoppedDueToInactivity", true}})})}) {
    FakeAsc fake;
    fake.server.on("GET", "/v1/apps/app-1/analyticsReportRequests", {{200, listed}});
    fake.server.on("POST", "/v1/analyticsReportRequests",
                   {{201, single(resource("analyticsReportRequests", "req-new"))}});
    EXPECT_EQ(outcome_text(fetch_asc_analytics(*fake.client(), "app-1", {}, kSince)), "requested");
    const auto sent = fake.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(json::parse(sent[1].body),
              json::parse(R"({"data":{"type":"analyticsReportRequests",)"
                          R"("attributes":{"accessType":"ONGOING"},)"
                          R"("relationships":{"app":{"data":{"type":"apps","id":"app-1"}}}}})"));
  }
}

TEST(AscAnalytics, FailsWholeWhenAnyStepFails) {
  const std::string too_much(2000, 'x');
  const struct {
    std::string name;
    std::function<void(ReportsFixture&)> script;
    std::string error;
  } kCases[] = {
      {"download file fails",
       [](ReportsFixture& f) {
         f.segments("d-1", {std::string(kDownloadsFile)});
         f.fake.server.on("GET", "/files/d-1-0.gz", {{503, "busy"}});
       },
       "App Store Connect API error 503: report segment download failed"},
      {"file too large",
       [&](ReportsFixture& f) {
         f.segments("d-1", {std::string(kDownloadsFile)});
         f.fake.server.on("GET", "/files/d-1-0.gz", {{200, too_much, kBytes}});
       },
       "unexpected App Store Connect response: report segment is too large"},
      {"gzip bomb", [&](ReportsFixture& f) { f.segments("d-1", {std::string(5000, '\t')}); },
       "unexpected App Store Connect response: cannot unpack report segment: more than 4096 "
       "bytes unpacked"},
      {"instance without id",
       [](ReportsFixture& f) {
         f.fake.server.on("GET", "/v1/analyticsReports/r-dl/instances",
                          {{200, page({json{{"type", "analyticsReportInstances"}}})}});
       },
       "unexpected App Store Connect response: resource without id"},
      {"instance id off a path",
       [](ReportsFixture& f) {
         f.fake.server.on("GET", "/v1/analyticsReports/r-dl/instances",
                          {{200, page({instance("d/1", "2024-09-21")})}});
       },
       "invalid input: invalid resource id 'd/1'"},
  };
  for (const auto& c : kCases) {
    ReportsFixture fixture({instance("e-1", "2024-09-20")}, {instance("d-1", "2024-09-21")});
    fixture.segments("e-1", {std::string(kEngagementFile)});
    c.script(fixture);
    const auto client =
        fixture.fake.client({.max_segment_bytes = 1000, .max_unpacked_segment_bytes = 4096});
    EXPECT_EQ(outcome_text(fetch_asc_analytics(*client, "app-1", {}, kSince)), c.error) << c.name;
  }
  FakeAsc fake;
  EXPECT_EQ(outcome_text(fetch_asc_analytics(*fake.client(), "app 1", {}, kSince)),
            "invalid input: invalid resource id 'app 1'");
  EXPECT_TRUE(fake.sent().empty());
}

TEST(AscReportSegment, FetchesOnlyOverHttpsOrFromThisMachineWithoutCredentials) {
  FakeAsc fake;
  fake.server.on("GET", "/files/a.gz", {{200, gzip("Date\n"), kBytes}});
  fake.server.on("GET", "/files/moved", {{302, "", {{"Location", "/files/a.gz"}}}});
  fake.server.on("GET", "/files/exact", {{200, std::string(1000, 'x'), kBytes}});
  const auto client = fake.client({.max_segment_bytes = 1000});
  const std::string base = fake.server.base_url();
  const std::string port = std::to_string(fake.server.port());
  const struct {
    std::string url;
    std::string result;
  } kCases[] = {
      {base + "/files/a.gz", "read"},
      {"http://localhost:" + port + "/files/a.gz", "read"},
      {base + "/files/moved", "read"},
      {base + "/files/exact", "read"},
      {"http://reports.example.com/a.gz",
       "refusing to send credentials to host 'reports.example.com'"},
      {"http://user@127.0.0.1:" + port + "/files/a.gz",
       "refusing to send credentials to host '127.0.0.1'"},
      {"https://u:p@reports.example.com/a.gz",
       "refusing to send credentials to host 'reports.example.com'"},
      {"ftp://127.0.0.1/a.gz", "refusing to send credentials to host '127.0.0.1'"},
      {"/files/a.gz", "invalid input: bad segment url: "},
  };
  for (const auto& c : kCases) {
    AnalyticsAccumulator sums;
    ReportFold fold(sums, ReportKind::Engagement);
    const auto read = download_report_segment(*client, c.url, fold);
    EXPECT_TRUE((read ? std::string("read") : read.error().message()).starts_with(c.result))
        << c.url;
  }
  // Nothing reached the server for the refused ones.
  EXPECT_EQ(fake.server.requests().size(), 5u);
}

}  // namespace
}  // namespace console_apple
