/*
 * Pins LocaleDraft's stored JSON form and the lookups over a list of drafts. to_value writes every
 * member, absent ones as null, and rounds score and reach figures to whole numbers. Reading the
 * written form back therefore gives the draft with only those figures changed. read_text and
 * read_parsed refuse missing or mistyped keys with a message that locates the error.
 * find_locale_draft matches a locale ignoring ASCII case, and put_locale_draft replaces the
 * matching draft in place or appends a new one.
 */
#include "engine/workflows/optimizer/locale_draft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "libs/engine/tests/api_decl_json.h"

namespace engine::workflows::optimizer {
namespace {

using nlohmann::json;
namespace qjson = quor_core::json;

// A listing with only its locale set; every text member stays absent and is written as null.
quor_core::Listing listing_in(std::string locale) {
  quor_core::Listing listing;
  listing.locale = std::move(locale);
  return listing;
}

// Values chosen for the writer's edge cases: an empty keyword string, written as "" rather than
// null; notes with spaces, kept as they are; and fractional or NaN figures, rounded on the way
// out.
LocaleDraft written_draft() {
  LocaleDraft draft;
  draft.locale = "de-DE";
  draft.market = "de";
  draft.listing = listing_in("de-DE");
  draft.listing.title = "Fotos";
  draft.listing.keywords = "";
  // 71.5 is written as score 72.
  draft.candidates = {{"photo editor",
                       {{"fotobearbeitung", 50, 40, 5, 71.5, true},
                        {"foto editor", 30, std::nullopt, std::nullopt, std::nullopt, false}}}};
  draft.status = LocaleStatus::Ready;
  draft.notes = " n ";
  draft.metrics.current = listing_in("de-DE");
  // Written as whole numbers: -2.5 becomes -3, NaN becomes 0 and -0.4 becomes 0, as the dump below
  // shows.
  draft.metrics.reach = -2.5;
  draft.metrics.current_reach = NAN;
  draft.metrics.reach_delta = -0.4;
  draft.metrics.changes = 2;
  draft.metrics.changed_fields = {"title"};
  draft.metrics.keywords_added = {"foto"};
  return draft;
}

// matches_declaration checks the value against the declared API shape. The dump lists keys
// alphabetically, which is nlohmann::json's default object order, and writes keywordsRemoved as []
// though it was never set.
TEST(LocaleDraftJson, EveryKeyWrittenWithWholeScoresAndReaches) {
  const json value = to_value(written_draft());
  EXPECT_TRUE(api::matches_declaration("LocaleDraft", value));
  EXPECT_EQ(
      value.dump(),
      R"({"candidates":[{"keyword":"photo editor","options":[)"
      R"({"difficulty":40,"phrase":"fotobearbeitung","picked":true,"rank":5,"score":72,"volume":50},)"
      R"({"difficulty":null,"phrase":"foto editor","picked":false,"rank":null,"score":null,"volume":30}]}],)"
      R"("listing":{"description":null,"keywords":"","locale":"de-DE","promotionalText":null,)"
      R"("shortDescription":null,"subtitle":null,"title":"Fotos"},"locale":"de-DE","market":"de",)"
      R"("metrics":{"changedFields":["title"],"changes":2,"current":{"description":null,)"
      R"("keywords":null,"locale":"de-DE","promotionalText":null,"shortDescription":null,)"
      R"("subtitle":null,"title":null},"currentReach":0,"keywordsAdded":["foto"],)"
      R"("keywordsRemoved":[],"reach":-3,"reachDelta":0},"notes":" n ","stale":false,)"
      R"("status":"ready"})");
}

TEST(LocaleDraftJson, APendingDraftReadsBackFromItsWrittenForm) {
  // A pending draft with nothing fractional reads back equal; its absent metrics.current is
  // written as null.
  const LocaleDraft pending{.locale = "fr-FR", .market = "fr", .listing = listing_in("fr-FR")};
  const json value = to_value(pending);
  EXPECT_TRUE(api::matches_declaration("LocaleDraft", value));
  EXPECT_EQ(value["metrics"]["current"], nullptr);
  EXPECT_EQ(qjson::read_parsed<LocaleDraft>(value), pending);

  LocaleDraft written = written_draft();
  const auto back = qjson::read_parsed<LocaleDraft>(to_value(written));
  ASSERT_TRUE(back) << back.error().message();
  // Only the figures that were rounded on the way out differ.
  written.candidates[0].options[0].score = 72;
  written.metrics.reach = -3;
  written.metrics.current_reach = 0;
  written.metrics.reach_delta = 0;
  EXPECT_EQ(*back, written);
}

struct DraftReadCase {
  std::string name;
  std::string text;
  std::string error;  // "" when it reads
};

void PrintTo(const DraftReadCase& c, std::ostream* out) {
  *out << c.name;
}

// A listing holding only its locale, which is enough to read because absent listing keys are
// allowed.
const std::string kListing = R"("listing":{"locale":"de-DE"})";

// notes and metrics may be left out, yet a metrics key of null is refused. status must be one of
// the lowercase names, and stale and each option's score key are required even when score is null.
// volume must fit a byte, so 256 fails. Each message ends with the line and column where reading
// stopped.
const DraftReadCase kDraftReadCases[] = {
    {"NotesAndMetricsMayBeMissing",
     R"({"locale":"de-DE","market":"de",)" + kListing +
         R"(,"candidates":[],"status":"pending","stale":false})",
     ""},
    {"MetricsNullDoesNotRead",
     R"({"locale":"de-DE","market":"de",)" + kListing +
         R"(,"candidates":[],"status":"pending","stale":false,"metrics":null})",
     "invalid type: null, expected struct LocaleMetrics at line 1 column 124"},
    {"StatusIsLowerCase",
     R"({"locale":"de-DE","market":"de",)" + kListing +
         R"(,"candidates":[],"status":"Ready","stale":false})",
     "unknown variant `Ready`, expected one of `pending`, `ready`, `edited` at line 1 column 93"},
    {"MissingStale",
     R"({"locale":"de-DE","market":"de",)" + kListing + R"(,"candidates":[],"status":"ready"})",
     "missing field `stale` at line 1 column 94"},
    {"ScoreKeyIsRequired",
     R"({"locale":"de-DE","market":"de",)" + kListing +
         R"(,"candidates":[{"keyword":"k","options":[{"phrase":"p","picked":false}]}],)"
         R"("status":"ready","stale":false})",
     "missing field `score` at line 1 column 130"},
    {"VolumeIsAByte",
     R"({"locale":"de-DE","market":"de",)" + kListing +
         R"(,"candidates":[{"keyword":"k","options":[{"phrase":"p","volume":256,"score":null,)"
         R"("picked":false}]}],"status":"ready","stale":false})",
     "invalid value: integer `256`, expected u8 at line 1 column 127"},
};

class LocaleDraftReadCases : public ::testing::TestWithParam<DraftReadCase> {};

TEST_P(LocaleDraftReadCases, StoredDraftsReadStrictly) {
  const DraftReadCase& c = GetParam();
  const auto draft = qjson::read_text<LocaleDraft>(c.text);
  // Success maps to an empty message, so one comparison covers both outcomes.
  EXPECT_EQ(draft ? "" : draft.error().message(), c.error);
  if (draft) {
    // A draft read without a metrics key gets default metrics.
    EXPECT_EQ(draft->metrics, LocaleMetrics{});
  }
}

INSTANTIATE_TEST_SUITE_P(Optimizer, LocaleDraftReadCases, ::testing::ValuesIn(kDraftReadCases),
                         [](const auto& info) { return info.param.name; });

// Lookups return a pointer into the vector, from the const overload too, and match
// case-insensitively with no trimming or prefix match. put_locale_draft replaces the matching
// draft in place, taking its new locale spelling, market and status, and appends an unmatched one
// at the end.
TEST(LocaleDraftList, FoundIgnoringAsciiCaseAndReplacedInPlace) {
  std::vector<LocaleDraft> locales = {{.locale = "de-DE", .market = "de"},
                                      {.locale = "fr-FR", .market = "fr"}};
  EXPECT_EQ(find_locale_draft(locales, "FR-fr"), &locales[1]);
  const std::vector<LocaleDraft>& read_only = locales;
  EXPECT_EQ(find_locale_draft(read_only, "de-de"), &locales[0]);
  EXPECT_EQ(find_locale_draft(locales, "de-DE "), nullptr);  // no trimming
  EXPECT_EQ(find_locale_draft(locales, "de"), nullptr);

  put_locale_draft(locales, {.locale = "DE-de", .market = "at", .status = LocaleStatus::Ready});
  put_locale_draft(locales, {.locale = "ja-JP", .market = "jp"});
  ASSERT_EQ(locales.size(), 3u);
  EXPECT_EQ(locales[0].locale, "DE-de");
  EXPECT_EQ(locales[0].status, LocaleStatus::Ready);
  EXPECT_EQ(locales[1].locale, "fr-FR");
  EXPECT_EQ(locales[2].locale, "ja-JP");
}

}  // namespace
}  // namespace engine::workflows::optimizer
