// The records the engine sends out, written from their field tables: each
// case pins the exact text (keys, order where it is kept, null against
// absent, number forms) the page, the bridge and stored files rely on.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/api/alert_channels.h"
#include "engine/api/assistant_thread.h"
#include "engine/api/consoles.h"
#include "engine/api/creative.h"
#include "engine/api/estimates.h"
#include "engine/api/import_preview.h"
#include "engine/api/job.h"
#include "engine/api/mcp_client_status.h"
#include "engine/api/optimizer_records.h"
#include "engine/api/provider_status.h"
#include "engine/api/rank_alerts.h"
#include "engine/api/snapshot.h"
#include "engine/api/store_analytics.h"
#include "engine/api/term.h"
#include "engine/views/board_json.h"
#include "libs/engine/tests/api_decl_json.h"
#include "storage/repos/rank_alerts.h"

namespace engine::api {
namespace {

// One row of the table that the loop test walks. The test calls write, compares its dump with
// text, and checks the same value against the named declaration. The order of keys in text shows
// which kind of value the writer built. A value built as nlohmann::json reaches the ordered type
// with its keys already sorted by byte. An ordered value keeps the order it was written in.
struct WrittenCase {
  // Shown in the failure message of both expectations, so it only needs to tell the cases apart.
  std::string what;
  // Passed to matches_declaration as a type name, so it must be a name that the declarations table
  // knows.
  std::string declared;  // the declaration the value must match
  // Built lazily, so each run of the test writes a fresh value. It returns ordered_json so that a
  // value written in declared order keeps that order all the way into dump().
  std::function<nlohmann::ordered_json()> write;
  std::string text;  // dump(): keys by byte, or in the order an ordered writer keeps
};

Job full_job() {
  return Job{.id = "12",
             .kind = JobKind::Optimizer,
             .project_id = "3",
             .label = "Optimizing listing · Photo",
             .status = JobStatus::Running,
             .done = 2,
             .total = 7,
             .eta_seconds = 40,
             .started_at = "2025-03-01T08:15:00Z",
             .finished_at = "2025-03-01T08:16:00Z",
             .error = "The store did not answer",
             .manual = true,
             .message = "Checking \"sleep\"",
             .paused_until = "2025-03-01T08:20:00Z"};
}

// A job with only the values every job has.
Job bare_job(std::string id) {
  // All other members keep Job's own defaults. The expected text shows these as kind "check",
  // status "queued", done and total 0, manual false, and null for each optional value. Changing a
  // default in Job changes both job cases and the snapshot case.
  Job job;
  job.id = std::move(id);
  job.label = "Checking ranks";
  return job;
}

// Holds one project that sets every field and one that sets almost none, one folder and one bare
// job. Settings keep their defaults apart from default_markets, so the expected text pins every
// default setting. A changed default there breaks this case.
Snapshot small_snapshot() {
  Snapshot snapshot;
  snapshot.projects.push_back(ProjectSummary{.id = "1",
                                             .store = quor_core::Store::Google,
                                             .kind = quor_core::ProjectKind::Competitor,
                                             .name = "Rival",
                                             .app_id = "com.rival",
                                             .icon_url = "https://play-lh.googleusercontent.com/i",
                                             .developer = "Ann",
                                             .folder_id = "4",
                                             .order = -1,
                                             .markets = {"us", "gb"},
                                             .main_market = "us",
                                             .brief = "Sleep",
                                             .auto_check = quor_core::CheckSchedule::Weekly,
                                             .keyword_count = 5,
                                             .top10_count = 3,
                                             .checked_at = "2023-11-14T22:13:20Z",
                                             .busy = true,
                                             .checked_phrases = 4,
                                             .unchecked_phrases = 1,
                                             .audit_step = "options"});
  // Only id, name and main_market are set. The text then pins the project defaults: store "apple",
  // kind "mine", autoCheck "inherit", auditStep "idle", order 0, markets as [] and null for each
  // optional value.
  ProjectSummary idea;
  idea.id = "2";
  idea.name = "Idea";
  idea.main_market = "gb";
  snapshot.projects.push_back(idea);
  snapshot.folders.push_back(Folder{.id = "4", .name = "Work", .order = 2});
  // Uses the same bare job as the case above, so the job text nested in the snapshot must match
  // that case character for character.
  snapshot.jobs.push_back(bare_job("9"));
  // The map is written as an object keyed by store name. The store with an empty list still
  // appears, as "google":[], rather than being dropped.
  snapshot.settings.default_markets = {{"apple", {"us"}}, {"google", {}}};
  return snapshot;
}

// The second installation sets only its path. The text shows version null, source "path" and
// active false, which are the defaults. The text also holds name "Codex", ready false and model
// null, although none is set here. These come from the writer or from the type, not from this
// helper.
AiProviderStatus codex_status() {
  return AiProviderStatus{
      .id = ai::AiProviderId::Codex,
      .installations = {{.path = "/usr/bin/codex",
                         .version = "1.2",
                         .source = ai::AiInstallSource::CommonDir,
                         .active = true},
                        {.path = "/opt/codex"}},
      .installed = true,
      .signed_in = false,
      .version = "1.2",
      .models = {"o4"},
      .latency_ms = 120,
      .steps = {{.id = "install", .title = "Install", .done = true},
                {.id = "sign_in", .title = "Sign in", .command = "codex login"}},
      .error = "Not signed in"};
}

// A state with one record of each kind the optimizer document holds.
OptimizerState localizing_state() {
  // The numbers are chosen so that every rounding rule shows in the text. Option figures are
  // written as whole numbers, rounded half away from zero: reach 47.5 gives 48, difficulty_delta
  // -2.5 gives -3, and reach_delta -0.4 gives 0, not -0. The candidate score 12.5 gives 13, and
  // the metrics reach 40.4 gives 40.
  OptimizerState state;
  state.project_id = "7";
  state.store = quor_core::Store::Google;
  state.step = OptimizerStep::Localizing;
  state.main_locale = "en-US";
  state.current.locale = "en-US";
  state.current.title = "Focus";
  ListingOption option;
  option.id = "opt-1";
  option.label = "Option 1";
  option.recommended = true;
  option.listing.locale = "en-US";
  option.reach = 47.5;
  // A NaN difficulty is written as 0 in the text, not as null and not as a non-number token. That
  // keeps the document valid JSON.
  option.difficulty = NAN;
  option.reach_delta = -0.4;
  option.difficulty_delta = -2.5;
  option.rationale = "Leads";
  // The popularity is nullopt and is written as null. CoverageField::Subtitle is written as
  // "coveredBy":"subtitle".
  option.phrases = {{"focus timer", 60, 40, std::nullopt, 3, CoverageField::Subtitle}};
  state.options = {option};
  // Positional fields, so their order follows CopyAnalysis. The share 2.0/3.0 becomes coveragePct
  // 66.7, a percentage with one decimal. The density 2.25 is written as 2.3.
  state.copy.analysis = {CopyAnalysis{CopyField::Description,
                                      true,
                                      120,
                                      4000,
                                      20,
                                      2.0 / 3.0,
                                      {{"focus timer", 1, 2.25, false}},
                                      {}}};
  // The draft's candidate option has a nullopt rank, written as null. Members left unset show
  // their defaults in the text: stale false, notes null, and metrics with null current values and
  // empty keyword lists.
  LocaleDraft draft;
  draft.locale = "de-DE";
  draft.market = "de";
  draft.listing.locale = "de-DE";
  draft.candidates = {{"focus timer", {{"fokus timer", 50, 30, std::nullopt, 12.5, true}}}};
  draft.status = LocaleStatus::Ready;
  draft.metrics.reach = 40.4;
  draft.metrics.changes = 2;
  draft.metrics.changed_fields = {"title"};
  state.locales = {draft};
  // Written as a nested object with kind, message and at. The kind Localize appears as "localize".
  state.last_error =
      OptimizerRunError{OptimizerRunKind::Localize, "the AI stopped", "2025-03-01T09:30:00Z"};
  // Each pair becomes an object with locale and reason, in that order.
  state.failed_locales = {{"ja-JP", "no answer"}};
  state.localize_scope = LocalizeScope::All;
  return state;
}

// from and to are parameters so that the absence test below can leave one out. The body text is
// fixed here and does not follow from or to. So the body still reads "#20 → #12" when the ranks
// passed are different.
RankAlertEvent rank_alert_event(std::optional<std::uint32_t> from,
                                std::optional<std::uint32_t> to) {
  return RankAlertEvent{.project_id = "2",
                        .keyword = "photo",
                        .market = "de",
                        .from = from,
                        .to = to,
                        .alert_id = "8",
                        .project_name = "Pix",
                        .phrase = "Fotoeditor",
                        .kind = RankAlertKind::Up,
                        .title = "Pix · photo",
                        .body = "Up 8 places: #20 → #12 in DE",
                        .os_notification = true,
                        .at = "2023-11-14T22:13:20Z"};
}

// A whole number of seconds since the epoch. Every record that holds this time writes it as the
// same UTC text ending in Z, so the cases can share one expected string.
const quor_core::TimePoint kNovember14{std::chrono::seconds(1700000000)};

// The numeric project_id 4 is written as the string "4". Every conversionPct keeps its decimal, as
// 25.0. The nullopt message is written as null, not left out.
StoreAnalytics week_of_analytics() {
  return StoreAnalytics{.project_id = 4,
                        .connected = true,
                        .state = AnalyticsState::Ready,
                        .provider = "App Store Connect",
                        .days = 7,
                        .totals = {100, 40, 10, 25.0},
                        .previous = {80, 30, 6, 20.0},
                        .daily = {{"2025-03-01", 100, 40, 10}},
                        .sources = {{"search", 60, 8}},
                        .countries = {{"us", 40, 10, 25.0}},
                        .keywords = {{"12", "focus", 3, std::nullopt, 62.5}},
                        .impressions_available = true,
                        .sources_available = true,
                        .message = std::nullopt,
                        .updated_at = kNovember14,
                        .stale = false};
}

// A question and a reply with one applied change and one that failed.
AssistantThread two_message_thread() {
  // A from_assistant of false is written as "role":"user", and true as "assistant". The bool
  // itself never appears in the text. pending is false in both messages without being set here.
  AssistantMessage question{.id = "1",
                            .from_assistant = false,
                            .text = "Find sleep words",
                            .at = "2025-03-01T08:00:00Z",
                            .keywords = {},
                            .changes = {}};
  AssistantMessage reply{.id = "2",
                         .from_assistant = true,
                         .text = "Try these",
                         .at = "2025-03-01T08:00:05Z",
                         .keywords = {"sleep sounds"},
                         .changes = {}};
  // Set after construction, so the first change can leave reason unset. That change's text then
  // has no "reason" key at all, while the failed one has it. The page text puts applied before
  // status, while these initializers list status first. The writer's declared order, not this
  // order, decides the text.
  reply.changes = {
      {.id = "c1", .label = "Add 1 keyword", .status = ChangeStatus::Applied, .applied = true},
      {.id = "c2",
       .label = "Hide sleep",
       .status = ChangeStatus::Failed,
       .applied = false,
       .reason = "The keyword is gone"}};
  return AssistantThread{.project_id = "3",
                         .scope = quor_core::AssistantScope::Optimizer,
                         .messages = {question, reply}};
}

// A market of a table of the test's own, so that its figures are the
// test's: shares and access become percentages, income a whole number.
const quor_core::MarketInfo& test_market() {
  // Shares and access are fractions here and are written as one-decimal percentages: 0.3456 gives
  // 34.6 and 0.995 gives 99.5. Population 84.46 gives 84.5. Smartphone users 69.04 gives 69.0,
  // which keeps its decimal. Income 66037.6 is rounded to the whole number 66038.
  static const quor_core::MarketInfo market{.country = "de",
                                            .name = "Germany",
                                            .apple_storefront_id = 143443,
                                            .apple_language_id = std::nullopt,
                                            .search_language = "de",
                                            .listing_locales = {"de-DE", "en-GB"},
                                            .english_search = false,
                                            .featured = true,
                                            .population_m = 84.46,
                                            .smartphone_users_m = 69.04,
                                            .platform_share_pct = 0.3456,
                                            .gdp_ppp_per_capita = 66037.6,
                                            .access_pct = 0.995,
                                            .access_note = "Most people",
                                            .store = quor_core::Store::Apple};
  // Static storage is what keeps the address valid. MarketView in small_term and in the market
  // case holds a pointer to this object after the call returns.
  return market;
}

// A cell with every value, its phrase with characters that must be escaped.
Cell full_cell() {
  // The history days are written as year-month-day text, and a history entry made of empty
  // optionals still writes its day.
  constexpr std::chrono::year k2024{2024};
  return Cell{.phrase = "caf\u00e9 \"timer\"\t\x01",
              .rank = 3,
              .prev_rank = 12,
              .history = {{k2024 / std::chrono::May / 30, 4, 40, 30},
                          {k2024 / std::chrono::May / 31, {}, {}, {}}},
              .estimate = {.volume = 40, .difficulty = 0},
              .popularity = CellPopularity{.score = 61,
                                           .raw = 1234.5,
                                           .source = quor_core::PopularitySource::GoogleAdsPlanner},
              .verdict = quor_core::Verdict::Climb,
              .checked = true,
              .overridden = true,
              .opportunity = 72,
              .demand_source = MetricDriver::Popularity,
              .calibration = EstimateCalibration::Calibrated};
}

// A phrase never checked: every optional value absent.
Cell unchecked_cell() {
  // Only the phrase is set. The text shows calibration and verdict as "unchecked" and demandSource
  // as "estimate". The estimate is still an object whose two values are null, while popularity is
  // null as a whole and history is [].
  Cell cell;
  cell.phrase = "focus";
  return cell;
}

// A cell whose popularity came from a bare provider number and that the
// estimate judged with no opportunity.
Cell judged_cell() {
  // Has no expected text of its own. It is only used by the cell writer test, where the streamed
  // text must equal the table's. The negative fractional raw value and the missing volume
  // alongside a present difficulty are the edge cases it brings.
  Cell cell;
  cell.phrase = "sleep";
  cell.prev_rank = 1;
  cell.estimate = {std::nullopt, 55};
  cell.popularity = CellPopularity{.score = 0, .raw = -0.4};
  cell.verdict = quor_core::Verdict::Unknown;
  cell.checked = true;
  cell.calibration = EstimateCalibration::Native;
  return cell;
}

// The float 4.65f is written as rating 4.7, with one decimal. The icon and installs are nullopt
// and are written as null inside each nested app card.
quor_core::AppSummary rival_app() {
  return quor_core::AppSummary{.store = quor_core::Store::Apple,
                               .id = "284882215",
                               .name = "Focus Timer",
                               .subtitle = "Deep work",
                               .developer = "Ann",
                               .icon_url = std::nullopt,
                               .store_url = "https://apps.apple.com/app/id284882215",
                               .genre = "Productivity",
                               .rating_count = 1200,
                               .rating = 4.65f,
                               .installs = std::nullopt};
}

// The numeric project and keyword ids are written as the strings "7" and "42". The market's second
// value, 7.25, becomes potential 7.3. The competitor's avg_rank 2.25 becomes 2.3 and its score
// 14.04 becomes 14.0. The cell is the unchecked one, so its text matches the "a cell never
// checked" case.
TermDetail small_term() {
  TermDetail detail;
  detail.project_id = 7;
  detail.keyword_id = 42;
  detail.label = "focus timer";
  detail.market = MarketView{&test_market(), 7.25};
  detail.cell = unchecked_cell();
  detail.top = {TermResult{
      .position = 1,
      .app = rival_app(),
      .relevance = 0.5f,
      .is_mine = false,
      .matches = {{quor_core::MatchField::Title, 0, 5}, {quor_core::MatchField::Subtitle, 5, 9}}}};
  detail.competitors = {CompetitorRow{.app = rival_app(),
                                      .relation = CompetitorRelation::LosingTo,
                                      .ahead_count = 2,
                                      .behind_count = 1,
                                      .avg_rank = 2.25,
                                      .shared_phrases = 3,
                                      .score = 14.04}};
  // 1'700'000'000'000 milliseconds is the same instant as kNovember14, so checkedAt is written
  // with the same text as the other timestamps.
  detail.checked_at = quor_core::from_unix_millis(1'700'000'000'000);
  return detail;
}

// Returns a fresh vector on each call. Each lambda builds its value only when the loop calls
// write, and a failing case does not stop the cases after it.
std::vector<WrittenCase> written_cases() {
  return {
      {"a job with every value", "Job", [] { return to_value(full_job()); },
       R"({"done":2,"error":"The store did not answer","etaSeconds":40,)"
       R"("finishedAt":"2025-03-01T08:16:00Z","id":"12","kind":"optimizer",)"
       R"("label":"Optimizing listing · Photo","manual":true,"message":"Checking \"sleep\"",)"
       R"("pausedUntil":"2025-03-01T08:20:00Z","projectId":"3",)"
       R"("startedAt":"2025-03-01T08:15:00Z","status":"running","total":7})"},
      {"a job without its optional values", "Job", [] { return to_value(bare_job("1")); },
       R"({"done":0,"error":null,"etaSeconds":null,"finishedAt":null,"id":"1","kind":"check",)"
       R"("label":"Checking ranks","manual":false,"message":null,"pausedUntil":null,)"
       R"("projectId":null,"startedAt":null,"status":"queued","total":0})"},
      {"the snapshot, with a project with every value and one without", "Snapshot",
       [] { return to_value(small_snapshot()); },
       R"({"folders":[{"id":"4","name":"Work","order":2}],)"
       R"("jobs":[{"done":0,"error":null,"etaSeconds":null,"finishedAt":null,"id":"9",)"
       R"("kind":"check","label":"Checking ranks","manual":false,"message":null,)"
       R"("pausedUntil":null,"projectId":null,"startedAt":null,"status":"queued","total":0}],)"
       R"("projects":[{"appId":"com.rival","auditStep":"options","autoCheck":"weekly",)"
       R"("brief":"Sleep","busy":true,"checkedAt":"2023-11-14T22:13:20Z","checkedPhrases":4,)"
       R"("developer":"Ann","folderId":"4","iconUrl":"https://play-lh.googleusercontent.com/i",)"
       R"("id":"1","keywordCount":5,"kind":"competitor","mainMarket":"us",)"
       R"("markets":["us","gb"],"name":"Rival","order":-1,"store":"google","top10Count":3,)"
       R"("uncheckedPhrases":1},)"
       R"({"appId":null,"auditStep":"idle","autoCheck":"inherit","brief":null,"busy":false,)"
       R"("checkedAt":null,"checkedPhrases":0,"developer":null,"folderId":null,"iconUrl":null,)"
       R"("id":"2","keywordCount":0,"kind":"mine","mainMarket":"gb","markets":[],"name":"Idea",)"
       R"("order":0,"store":"apple","top10Count":0,"uncheckedPhrases":0}],)"
       R"("settings":{"aiBinaryPath":null,"aiConcurrency":2,"aiEffort":"medium",)"
       R"("aiFallback":true,"aiModel":null,"aiProvider":null,"alerts":{"crossTop10":true,)"
       R"("crossTop3":true,"enabled":true,"onlyTop":100,"osNotifications":true,)"
       R"("threshold":5},"assistantAutoRunChecks":false,"autoUpdate":true,"blurMode":false,)"
       R"("cellDisplay":"rank","checkSchedule":"off","checkSpeed":"normal",)"
       R"("defaultMarkets":{"apple":["us"],"google":[]},"metricDriver":"estimate",)"
       R"("onboarded":false,"parallelApps":2,"theme":"system","updateChannel":"stable"}})"},
      {"an AI provider's status, nested records in their declared order too", "AiProviderStatus",
       [] { return to_value(codex_status()); },
       R"({"id":"codex","installations":[{"path":"/usr/bin/codex","version":"1.2",)"
       R"("source":"common_dir","active":true},{"path":"/opt/codex","version":null,)"
       R"("source":"path","active":false}],"name":"Codex","installed":true,"signedIn":false,)"
       R"("ready":false,"version":"1.2","models":["o4"],"model":null,"latencyMs":120,)"
       R"("steps":[{"id":"install","title":"Install","command":null,"done":true},)"
       R"({"id":"sign_in","title":"Sign in","command":"codex login","done":false}],)"
       R"("error":"Not signed in"})"},
      {"the optimizer's state as the page reads it: every record in its declared order",
       "OptimizerState", [] { return to_value<nlohmann::ordered_json>(localizing_state()); },
       R"({"projectId":"7","store":"google","step":"localizing","mainLocale":"en-US","main)"
       R"(Market":null,"current":{"locale":"en-US","title":"Focus","subtitle":null,"keywor)"
       R"(ds":null,"shortDescription":null,"description":null,"promotionalText":null},"opt)"
       R"(ions":[{"id":"opt-1","label":"Option 1","recommended":true,"custom":false,"listi)"
       R"(ng":{"locale":"en-US","title":null,"subtitle":null,"keywords":null,"shortDescrip)"
       R"(tion":null,"description":null,"promotionalText":null},"reach":48,"difficulty":0,)"
       R"("reachDelta":0,"difficultyDelta":-3,"rationale":"Leads","phrases":[{"phrase":"fo)"
       R"(cus timer","volume":60,"difficulty":40,"popularity":null,"rank":3,"coveredBy":"s)"
       R"(ubtitle"}],"problems":[]}],"chosenOptionId":null,"corePhrases":[],"locales":[{"l)"
       R"(ocale":"de-DE","market":"de","listing":{"locale":"de-DE","title":null,"subtitle")"
       R"(:null,"keywords":null,"shortDescription":null,"description":null,"promotionalTex)"
       R"(t":null},"candidates":[{"keyword":"focus timer","options":[{"phrase":"fokus time)"
       R"(r","volume":50,"difficulty":30,"rank":null,"score":13,"picked":true}]}],"status")"
       R"(:"ready","stale":false,"notes":null,"metrics":{"current":null,"reach":40,"curren)"
       R"(tReach":null,"reachDelta":null,"changes":2,"changedFields":["title"],"keywordsAd)"
       R"(ded":[],"keywordsRemoved":[]}}],"stale":false,"lastPublishedAt":null,"lastPublis)"
       R"(hedVersion":null,"rationale":null,"copy":{"description":null,"promotionalText":n)"
       R"(ull,"publishDescription":false,"publishPromotionalText":false,"targetPhrases":[])"
       R"(,"rationale":null,"analysis":[{"field":"description","indexed":true,"chars":120,)"
       R"("limit":4000,"words":20,"coveragePct":66.7,"phrases":[{"phrase":"focus timer","o)"
       R"(ccurrences":1,"density":2.3,"stuffed":false}],"warnings":[]}],"currentAnalysis":)"
       R"([]},"lastError":{"kind":"localize","message":"the AI stopped","at":"2025-03-01T0)"
       R"(9:30:00Z"},"failedLocales":[{"locale":"ja-JP","reason":"no answer"}],"localizeSc)"
       R"(ope":"all"})"},
      {"an app a console account reaches, in declared order", "ConsoleApp",
       [] {
         // icon_url and tracked are left unset and are written as null and false. The text keeps
         // the declared order, not byte order.
         return to_value(ConsoleApp{.account_id = "3",
                                    .store = quor_core::Store::Google,
                                    .id = "com.rival",
                                    .name = "Rival",
                                    .bundle_id = "com.rival",
                                    .released = true});
       },
       R"({"accountId":"3","store":"google","id":"com.rival","name":"Rival",)"
       R"("bundleId":"com.rival","iconUrl":null,"released":true,"tracked":false})"},
      {"a console account whose last test failed, in declared order", "ConsoleAccount",
       [] {
         // The numeric id 3 is written as the string "3". The Error state is written as "error",
         // next to its message.
         return to_value(ConsoleAccount{.id = 3,
                                        .store = quor_core::Store::Apple,
                                        .label = "Team",
                                        .app_count = 2,
                                        .status = ConsoleAccountState::Error,
                                        .message = "The key was revoked"});
       },
       R"({"id":"3","store":"apple","label":"Team","appCount":2,"status":"error",)"
       R"("message":"The key was revoked"})"},
      {"a console account never tested", "ConsoleAccount",
       [] {
         // Here a nullopt message is written as "message":null. The client status below leaves out
         // its key in the same situation.
         return to_value(ConsoleAccount{.id = 4,
                                        .store = quor_core::Store::Google,
                                        .label = "Play",
                                        .app_count = 0,
                                        .status = ConsoleAccountState::Untested,
                                        .message = std::nullopt});
       },
       R"({"id":"4","store":"google","label":"Play","appCount":0,"status":"untested",)"
       R"("message":null})"},
      {"an AI client whose bridge entry points elsewhere", "McpClientStatus",
       [] {
         // problem is nullopt, and the text has no "problem" key at all, not a null.
         return to_value(McpClientStatus{.id = McpClientId::Cursor,
                                         .name = "Cursor",
                                         .detected = true,
                                         .installed = true,
                                         .stale = true,
                                         .problem = std::nullopt});
       },
       R"({"id":"cursor","name":"Cursor","detected":true,"installed":true,"stale":true})"},
      {"an AI client whose configuration cannot be read", "McpClientStatus",
       [] {
         return to_value(McpClientStatus{.id = McpClientId::ClaudeDesktop,
                                         .name = "Claude Desktop",
                                         .detected = true,
                                         .installed = false,
                                         .stale = false,
                                         .problem = "The configuration is a folder."});
       },
       R"({"id":"claude_desktop","name":"Claude Desktop","detected":true,"installed":false,)"
       R"("stale":false,"problem":"The configuration is a folder."})"},
      {"the next version on Google Play", "NextVersion",
       [] { return to_value(NextVersion{.editable = std::nullopt, .suggested = ""}); },
       R"({"editable":null,"suggested":""})"},
      {"the next version on the App Store", "NextVersion",
       [] { return to_value(NextVersion{.editable = "2.1", .suggested = "2.2"}); },
       R"({"editable":"2.1","suggested":"2.2"})"},
      {"a stored rank alert that has left the results", "RankAlert",
       [] {
         // A missing to rank is written as "to":null in the stored alert. The event record leaves
         // the key out instead, as the test below shows.
         return to_value(storage::repos::RankAlert{.id = "5",
                                                   .project_id = "2",
                                                   .keyword = "photo",
                                                   .market = "us",
                                                   .from = 4,
                                                   .to = std::nullopt,
                                                   .at = "2023-11-14T22:13:20Z",
                                                   .read = true});
       },
       R"({"at":"2023-11-14T22:13:20Z","from":4,"id":"5","keyword":"photo","market":"us",)"
       R"("projectId":"2","read":true,"to":null})"},
      {"a new rank alert between two ranks", "RankAlertEvent",
       [] { return to_value(rank_alert_event(20, 12)); },
       R"({"alertId":"8","at":"2023-11-14T22:13:20Z","body":"Up 8 places: #20 → #12 in DE",)"
       R"("from":20,"keyword":"photo","kind":"up","market":"de","osNotification":true,)"
       R"("phrase":"Fotoeditor","projectId":"2","projectName":"Pix","title":"Pix · photo",)"
       R"("to":12})"},
      {"an import preview of a keyword file, in declared order", "ImportPreview",
       [] {
         // An empty apps list is still written, as [], and the key keeps its declared place.
         return to_value(ImportPreview{.format = quor_core::ImportFormat::Csv,
                                       .rows = 3,
                                       .apps = {},
                                       .keywords = {"Focus", "timer"},
                                       .countries = {"de", "us"},
                                       .skipped = 1});
       },
       R"({"format":"csv","rows":3,"apps":[],"keywords":["Focus","timer"],)"
       R"("countries":["de","us"],"skipped":1})"},
      {"store analytics with one entry of each list, in declared order", "StoreAnalytics",
       [] { return to_value(week_of_analytics()); },
       R"({"projectId":"4","connected":true,"state":"ready","provider":"App Store Connect",)"
       R"("days":7,"totals":{"impressions":100,"pageViews":40,"downloads":10,)"
       R"("conversionPct":25.0},"previous":{"impressions":80,"pageViews":30,"downloads":6,)"
       R"("conversionPct":20.0},"daily":[{"day":"2025-03-01","impressions":100,"pageViews":40,)"
       R"("downloads":10}],"sources":[{"source":"search","impressions":60,"downloads":8}],)"
       R"("countries":[{"country":"us","pageViews":40,"downloads":10,"conversionPct":25.0}],)"
       R"("keywords":[{"keywordId":"12","label":"focus","rankNow":3,"rankThen":null,)"
       R"("searchSharePct":62.5}],"impressionsAvailable":true,"sourcesAvailable":true,)"
       R"("message":null,"updatedAt":"2023-11-14T22:13:20Z","stale":false})"},
      {"an assistant thread for the page, in declared order", "AssistantThread",
       [] { return to_value<nlohmann::ordered_json>(two_message_thread()); },
       R"({"projectId":"3","scope":"optimizer","messages":[{"id":"1","role":"user",)"
       R"("text":"Find sleep words","at":"2025-03-01T08:00:00Z","keywords":[],"changes":[],)"
       R"("pending":false},{"id":"2","role":"assistant","text":"Try these",)"
       R"("at":"2025-03-01T08:00:05Z","keywords":["sleep sounds"],"changes":[{"id":"c1",)"
       R"("label":"Add 1 keyword","applied":true,"status":"applied"},{"id":"c2",)"
       R"("label":"Hide sleep","applied":false,"status":"failed",)"
       R"("reason":"The keyword is gone"}],"pending":false}]})"},
      {"the same thread for the bridge, keys by byte", "AssistantThread",
       [] { return to_value<nlohmann::json>(two_message_thread()); },
       R"({"messages":[{"at":"2025-03-01T08:00:00Z","changes":[],"id":"1","keywords":[],)"
       R"("pending":false,"role":"user","text":"Find sleep words"},)"
       R"({"at":"2025-03-01T08:00:05Z","changes":[{"applied":true,"id":"c1",)"
       R"("label":"Add 1 keyword","status":"applied"},{"applied":false,"id":"c2",)"
       R"("label":"Hide sleep","reason":"The keyword is gone","status":"failed"}],"id":"2",)"
       R"("keywords":["sleep sounds"],"pending":false,"role":"assistant","text":"Try these"}],)"
       R"("projectId":"3","scope":"optimizer"})"},
      {"an imported keyword file: no store", "PopularityProviderStatus",
       [] {
         // Only source, connected, account and the time are set. label is "Imported file" and
         // store is null. In the three source cases below, label and store differ only by source,
         // so they follow from it.
         return to_value(PopularitySourceStatus{.source = quor_core::PopularitySource::Imported,
                                                .connected = true,
                                                .account = "keywords.csv",
                                                .last_fetched_at = kNovember14});
       },
       R"({"account":"keywords.csv","connected":true,"error":null,"label":"Imported file",)"
       R"("lastFetchedAt":"2023-11-14T22:13:20Z","source":"imported","store":null,)"
       R"("unservedMarkets":[]})"},
      {"Apple Ads, failing, with a market it does not serve", "PopularityProviderStatus",
       [] {
         // connected is not set and is written as false. Each unserved market is an object whose
         // keys are sorted by byte, so country comes before store.
         return to_value(PopularitySourceStatus{
             .source = quor_core::PopularitySource::AppleAds,
             .error = "The token expired",
             .unserved_markets = {{.store = quor_core::Store::Apple, .country = "cn"}}});
       },
       R"({"account":null,"connected":false,"error":"The token expired",)"
       R"("label":"Apple Ads popularity","lastFetchedAt":null,"source":"apple_ads",)"
       R"("store":"apple","unservedMarkets":[{"country":"cn","store":"apple"}]})"},
      {"Google Ads, not set up", "PopularityProviderStatus",
       [] {
         // Nothing but the source is set. The expected label ends in a closing parenthesis
         // followed by a quote. That pair would end a plain raw string, so the label's line uses
         // the custom delimiter x.
         return to_value(
             PopularitySourceStatus{.source = quor_core::PopularitySource::GoogleAdsPlanner});
       },
       R"({"account":null,"connected":false,"error":null,)"
       R"x("label":"Google Ads (web search demand)","lastFetchedAt":null,)x"
       R"("source":"google_ads_planner","store":"google","unservedMarkets":[]})"},
      {"a creative draft as the page reads it, in declared order", "CreativeDraft",
       [] {
         // The empty second caption stays "" in the list, and the empty long description stays "".
         // Neither becomes null. The unset updated_at is written as null.
         return to_value(CreativeDraftReply{
             .project_id = 6,
             .store = quor_core::Store::Apple,
             .captions = {"Sleep well", ""},
             .event = {.name = "Calm Week", .short_description = "Rest", .long_description = ""},
             .limits = {.captions = 10,
                        .caption = 30,
                        .event_name = 30,
                        .event_short = 50,
                        .event_long = 120},
             .rationale = "Short words",
             .updated_at = std::nullopt});
       },
       R"({"projectId":"6","store":"apple","captions":["Sleep well",""],)"
       R"("event":{"name":"Calm Week","shortDescription":"Rest","longDescription":""},)"
       R"("limits":{"captions":10,"caption":30,"eventName":30,"eventShort":50,"eventLong":120},)"
       R"("rationale":"Short words","updatedAt":null})"},
      {"the alert channels with a webhook and no account address", "AlertChannels",
       [] {
         // email_to is nullopt and is written as null. The hint is kept as given, non-ASCII
         // ellipsis included.
         return to_value(AlertChannels{.slack = true,
                                       .slack_hint = "…/x7Qp",
                                       .email = false,
                                       .email_to = std::nullopt,
                                       .digest = quor_core::AlertDigest::Daily,
                                       .last_delivery_error = "Slack refused the message"});
       },
       R"({"slack":true,"slackHint":"…/x7Qp","email":false,"emailTo":null,"digest":"daily",)"
       R"("lastDeliveryError":"Slack refused the message"})"},
      {"a localisation estimate, in declared order", "LocalizeEstimate",
       [] {
         // Every count is written as given. Only project_id changes form, from the number 9 to the
         // string "9".
         return to_value(LocalizeEstimate{.project_id = 9,
                                          .scope = LocalizeScope::All,
                                          .locales = 3,
                                          .new_locales = 1,
                                          .ai_calls = 5,
                                          .phrases = 12,
                                          .cached = 4,
                                          .requests = 8,
                                          .eta_seconds = 100,
                                          .parallel = 2});
       },
       R"({"projectId":"9","scope":"all","locales":3,"newLocales":1,"aiCalls":5,"phrases":12,)"
       R"("cached":4,"requests":8,"etaSeconds":100,"parallel":2})"},
      {"a market: percentages, one decimal, a whole income", "MarketInfo",
       [] {
         // Uses the shared market, so this text must match the market nested in both detail cases
         // character for character.
         return to_value(MarketView{&test_market(), 7.25});
       },
       R"({"accessNote":"Most people","accessPct":99.5,"appleLanguageId":null,)"
       R"("appleStorefrontId":143443,"country":"de","englishSearch":false,"featured":true,)"
       R"("gdpPppPerCapita":66038,"listingLocales":["de-DE","en-GB"],"name":"Germany",)"
       R"("platformSharePct":34.6,"populationM":84.5,"potential":7.3,"searchLanguage":"de",)"
       R"("smartphoneUsersM":69.0,"store":"apple"})"},
      {"a cell with every value", "Cell", [] { return to_value(full_cell()); },
       R"({"calibration":"calibrated","checked":true,"demandSource":"popularity",)"
       R"("estimate":{"difficulty":0,"volume":40},"history":[{"day":"2024-05-30",)"
       R"("difficulty":30,"rank":4,"volume":40},{"day":"2024-05-31","difficulty":null,)"
       R"("rank":null,"volume":null}],"opportunity":72,"overridden":true,)"
       "\"phrase\":\"caf\u00e9 \\\"timer\\\"\\t\\u0001\","
       R"("popularity":{"raw":1235,"score":61,"source":"google_ads_planner"},"prevRank":12,)"
       R"("rank":3,"verdict":"climb"})"},
      {"a cell never checked", "Cell", [] { return to_value(unchecked_cell()); },
       R"({"calibration":"unchecked","checked":false,"demandSource":"estimate",)"
       R"("estimate":{"difficulty":null,"volume":null},"history":[],"opportunity":null,)"
       R"("overridden":false,"phrase":"focus","popularity":null,"prevRank":null,"rank":null,)"
       R"("verdict":"unchecked"})"},
      {"a competitor: its card, one-decimal rank and score", "CompetitorRow",
       [] { return to_value(small_term().competitors[0]); },
       R"({"aheadCount":2,"app":{"developer":"Ann","genre":"Productivity","iconUrl":null,)"
       R"("id":"284882215","installs":null,"name":"Focus Timer","rating":4.7,)"
       R"("ratingCount":1200,"store":"apple","storeUrl":"https://apps.apple.com/app/id284882215",)"
       R"("subtitle":"Deep work"},"avgRank":2.3,"behindCount":1,"relation":"losing_to",)"
       R"("score":14.0,"sharedPhrases":3})"},
      {"a competitor with no mean rank", "CompetitorRow",
       [] {
         // A default row. Its text pins relation "top", avgRank null, score 0.0 with its decimal,
         // and an app card with store "apple", ratingCount 0 and null for the rest.
         CompetitorRow row;
         row.app.id = "a";
         row.app.name = "A";
         return to_value(row);
       },
       R"({"aheadCount":0,"app":{"developer":null,"genre":null,"iconUrl":null,"id":"a",)"
       R"("installs":null,"name":"A","rating":null,"ratingCount":0,"store":"apple",)"
       R"("storeUrl":null,"subtitle":null},"avgRank":null,"behindCount":0,"relation":"top",)"
       R"("score":0.0,"sharedPhrases":0})"},
      {"a keyword's detail, every record nested with its keys by byte", "TermDetail",
       [] { return to_value(small_term()); },
       R"({"cell":{"calibration":"unchecked","checked":false,"demandSource":"estimate",)"
       R"("estimate":{"difficulty":null,"volume":null},"history":[],"opportunity":null,)"
       R"("overridden":false,"phrase":"focus","popularity":null,"prevRank":null,"rank":null,)"
       R"("verdict":"unchecked"},"checkedAt":"2023-11-14T22:13:20Z",)"
       R"("competitors":[{"aheadCount":2,"app":{"developer":"Ann","genre":"Productivity",)"
       R"("iconUrl":null,"id":"284882215","installs":null,"name":"Focus Timer","rating":4.7,)"
       R"("ratingCount":1200,"store":"apple","storeUrl":"https://apps.apple.com/app/id284882215",)"
       R"("subtitle":"Deep work"},"avgRank":2.3,"behindCount":1,"relation":"losing_to",)"
       R"("score":14.0,"sharedPhrases":3}],"keywordId":"42","label":"focus timer",)"
       R"("market":{"accessNote":"Most people","accessPct":99.5,"appleLanguageId":null,)"
       R"("appleStorefrontId":143443,"country":"de","englishSearch":false,"featured":true,)"
       R"("gdpPppPerCapita":66038,"listingLocales":["de-DE","en-GB"],"name":"Germany",)"
       R"("platformSharePct":34.6,"populationM":84.5,"potential":7.3,"searchLanguage":"de",)"
       R"("smartphoneUsersM":69.0,"store":"apple"},"projectId":"7",)"
       R"("top":[{"app":{"developer":"Ann","genre":"Productivity","iconUrl":null,)"
       R"("id":"284882215","installs":null,"name":"Focus Timer","rating":4.7,)"
       R"("ratingCount":1200,"store":"apple","storeUrl":"https://apps.apple.com/app/id284882215",)"
       R"("subtitle":"Deep work"},"isMine":false,"matches":[{"end":5,"field":"title","start":0},)"
       R"({"end":9,"field":"subtitle","start":5}],"position":1,"relevance":0.5}]})"},
      {"a keyword's detail without a search page", "TermDetail",
       [] {
         // Emptied lists are written as [] and the reset time as null. Every key of the full
         // detail is still present.
         TermDetail detail = small_term();
         detail.top.clear();
         detail.competitors.clear();
         detail.checked_at.reset();
         return to_value(detail);
       },
       R"({"cell":{"calibration":"unchecked","checked":false,"demandSource":"estimate",)"
       R"("estimate":{"difficulty":null,"volume":null},"history":[],"opportunity":null,)"
       R"("overridden":false,"phrase":"focus","popularity":null,"prevRank":null,"rank":null,)"
       R"("verdict":"unchecked"},"checkedAt":null,"competitors":[],"keywordId":"42",)"
       R"("label":"focus timer","market":{"accessNote":"Most people","accessPct":99.5,)"
       R"("appleLanguageId":null,"appleStorefrontId":143443,"country":"de",)"
       R"("englishSearch":false,"featured":true,"gdpPppPerCapita":66038,)"
       R"("listingLocales":["de-DE","en-GB"],"name":"Germany","platformSharePct":34.6,)"
       R"("populationM":84.5,"potential":7.3,"searchLanguage":"de","smartphoneUsersM":69.0,)"
       R"("store":"apple"},"projectId":"7","top":[]})"},
  };
}

// The declaration check receives a nlohmann::json copy, which keeps keys by byte and not in their
// written order. Only the text comparison pins the order of keys.
TEST(WrittenRecords, KeepTheirTextAndTheirDeclaration) {
  for (const WrittenCase& c : written_cases()) {
    // Converting the value to ordered_json keeps whatever order the writer produced, so the dump
    // below shows that order.
    const nlohmann::ordered_json value = c.write();
    EXPECT_EQ(value.dump(), c.text) << c.what;
    EXPECT_TRUE(matches_declaration(c.declared, nlohmann::json(value))) << c.what;
  }
}

// The event leaves an absent rank's key out (the stored alert writes null).
TEST(WrittenRecords, RankAlertEventLeavesAnAbsentRankOut) {
  // from is nullopt, so the text has no "from" key at all. The body still reads "#20 → #12",
  // because the helper fixes that text.
  EXPECT_EQ(to_value(rank_alert_event(std::nullopt, 3)).dump(),
            R"({"alertId":"8","at":"2023-11-14T22:13:20Z","body":"Up 8 places: #20 → #12 in DE",)"
            R"("keyword":"photo","kind":"up","market":"de","osNotification":true,)"
            R"("phrase":"Fotoeditor","projectId":"2","projectName":"Pix","title":"Pix · photo",)"
            R"("to":3})");
}

// The board streams its cells with a writer of its own; it must give the
// table's text, absent values and escapes included.
TEST(WrittenRecords, TheBoardsCellWriterGivesTheTablesText) {
  // Each of the three cells covers a different mix of present, absent and escaped values.
  // judged_cell is checked only here.
  for (const Cell& cell : {full_cell(), unchecked_cell(), judged_cell()}) {
    // A fresh string for each cell. append_cell_json appends, so reusing one string would compare
    // the cells' joined text.
    std::string streamed;
    views::append_cell_json(streamed, cell);
    // The table writer's dump is the reference text, so the two writers must agree on key order,
    // number forms and escapes.
    EXPECT_EQ(streamed, to_value(cell).dump()) << cell.phrase;
  }
}

// The board sends its competitors' text without building their values.
TEST(WrittenRecords, TheBoardsCompetitorTextIsTheValuesText) {
  // The full competitor is joined by a default one, so the row list has both filled and null
  // values. The first app's name holds a non-ASCII letter and quotes so that escaping is compared
  // too.
  std::vector<CompetitorRow> rows = small_term().competitors;
  rows.push_back(CompetitorRow{});
  rows.front().app.name = "caf\u00e9 \"timer\"";
  EXPECT_EQ(competitor_rows_text(rows), competitor_rows_to_value(rows).dump());
  // An empty row list must give exactly "[]", the same as dumping an empty array.
  EXPECT_EQ(competitor_rows_text({}), "[]");
}

}  // namespace
}  // namespace engine::api
