// What a publish takes from the optimizer document, the summary an agent's
// publish shows, the copy fields of a store, the overlay of a published
// listing, and the report the document keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/workflows/optimizer/publish_prep.h"
#include "engine/workflows/optimizer/publish_report.h"
#include "libs/engine/tests/optimizer_fixture.h"

namespace engine::workflows::optimizer {
namespace {

using quor_core::Listing;
using quor_core::ListingField;
using quor_core::Store;

// Option opt-1 chosen, its listing in another locale and with long texts
// that never go out; a copy with both texts.
OptimizerDoc publishable(Store store) {
  // The option's "xx" locale never goes out: the main listing takes the main locale, or en-US
  // without one. Its description and promotional text never go out either; the copy's texts are
  // used when marked.
  OptimizerDoc doc = fresh_optimizer_doc(1, store);
  ListingOption option;
  option.id = "opt-1";
  option.listing = {.locale = "xx",
                    .title = "Focus",
                    .subtitle = "Timer",
                    .short_description = "Short",
                    .description = "option description",
                    .promotional_text = "option promo"};
  doc.state.options = {option};
  doc.state.chosen_option_id = "opt-1";
  doc.state.copy.description = "Copy description";
  doc.state.copy.promotional_text = "Copy promo";
  return doc;
}

// Each draft carries its own description, which is published unchanged.
LocaleDraft draft(std::string locale, LocaleStatus status, std::string title) {
  LocaleDraft d = testing::locale_draft(locale, status);
  d.listing.title = std::move(title);
  d.listing.description = "own description";
  return d;
}

// An unset choice, an unknown id and an id differing only in case are all refused alike.
TEST(PublishListings, WithoutAChosenOptionNothingIsPublished) {
  for (const std::optional<std::string>& chosen :
       {std::optional<std::string>{}, std::optional<std::string>{"opt-2"},
        std::optional<std::string>{"OPT-1"}}) {
    OptimizerDoc doc = publishable(Store::Apple);
    doc.state.chosen_option_id = chosen;
    EXPECT_EQ(optimizer_publish_listings(doc).error(),
              ApiError::invalid_input("choose an option first"));
  }
}

TEST(PublishListings, TheMainListingTakesTheMarkedCopyThenEachFinishedDraftOnce) {
  struct Case {
    std::string name;
    Store store;
    std::optional<std::string> main_locale;
    bool publish_description;
    bool publish_promotional_text;
    std::vector<LocaleDraft> drafts;
    std::vector<Listing> expected;
  };
  // What goes out with nothing marked and no main locale: the option's title, subtitle and short
  // description under en-US, with no description or promotional text.
  const Listing main_apple{
      .locale = "en-US", .title = "Focus", .subtitle = "Timer", .short_description = "Short"};
  const LocaleDraft fr = draft("fr-FR", LocaleStatus::Edited, "Minuteur");
  // The main locale " de-DE" is used untrimmed. Google drops promotional text even when marked.
  // Among drafts, en-us is skipped because it matches the main locale ignoring case, it-IT because
  // it is Pending, and "FR-fr " because fr-FR came first; Edited fr-FR and Ready de-DE go out
  // after the main listing, in draft order.
  const std::vector<Case> cases = {
      {"nothing marked", Store::Apple, std::nullopt, false, false, {}, {main_apple}},
      {"both marked on the App Store",
       Store::Apple,
       " de-DE",
       true,
       true,
       {},
       {{.locale = " de-DE",
         .title = "Focus",
         .subtitle = "Timer",
         .short_description = "Short",
         .description = "Copy description",
         .promotional_text = "Copy promo"}}},
      {"Google Play publishes no promotional text",
       Store::Google,
       std::nullopt,
       true,
       true,
       {},
       {{.locale = "en-US",
         .title = "Focus",
         .subtitle = "Timer",
         .short_description = "Short",
         .description = "Copy description"}}},
      {"drafts: pending skipped, each locale once, the main locale kept",
       Store::Apple,
       "en-US",
       false,
       false,
       {draft("en-us", LocaleStatus::Ready, "Main again"),
        draft("it-IT", LocaleStatus::Pending, "x"), fr,
        draft("FR-fr ", LocaleStatus::Ready, "Second"),
        draft("de-DE", LocaleStatus::Ready, "Fokus")},
       {main_apple, fr.listing, draft("de-DE", LocaleStatus::Ready, "Fokus").listing}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptimizerDoc doc = publishable(c.store);
    doc.state.main_locale = c.main_locale;
    doc.state.copy.publish_description = c.publish_description;
    doc.state.copy.publish_promotional_text = c.publish_promotional_text;
    doc.state.locales = c.drafts;
    EXPECT_EQ(optimizer_publish_listings(doc).value(), c.expected);
  }

  // A marked but empty copy description goes out empty rather than falling back to the option's
  // description.
  OptimizerDoc empty_copy = publishable(Store::Apple);
  empty_copy.state.copy.description = "";
  empty_copy.state.copy.publish_description = true;
  EXPECT_EQ(optimizer_publish_listings(empty_copy).value()[0].description, "");
}

TEST(PublishSummaryOf, ListsLocalesFieldsByFirstAppearanceAndTheTrimmedVersion) {
  storage::repos::Project project;
  project.name = "Focus";
  project.store = Store::Google;
  // The first listing's description is empty yet still counts as a field, so fields read title,
  // description, then subtitle, each once.
  const std::vector<Listing> listings = {{.locale = "en-US", .title = "A", .description = ""},
                                         {.locale = "de-DE", .title = "C", .subtitle = "B"}};
  struct Case {
    std::optional<std::string> version;
    std::optional<std::string> expected;
  };
  // The version is trimmed; whitespace only or absent gives no version.
  for (const Case& c : std::vector<Case>{{" 2.1 ", "2.1"}, {" \t", std::nullopt}, {}}) {
    const PublishSummary summary = build_publish_summary(project, c.version, listings);
    EXPECT_EQ(summary, (PublishSummary{.app_name = "Focus",
                                       .app_id = "",
                                       .store = Store::Google,
                                       .locales = {"en-US", "de-DE"},
                                       .fields = {"title", "description", "subtitle"},
                                       .version = c.expected}));
  }
  // Without a store app id the summary's id is empty; an empty listing set still builds a summary.
  project.store_app_id = "com.focus";
  EXPECT_EQ(build_publish_summary(project, std::nullopt, {}).app_id, "com.focus");
}

TEST(CopyFieldsOfAStore, KeepTheStoresOrderAndRefuseWhatItLacks) {
  using F = CopyField;
  struct Case {
    Store store;
    std::optional<std::vector<F>> requested;
    std::expected<std::vector<F>, ApiError> expected;
  };
  // No list or an empty list means every field the store has. Any request comes back in the
  // store's order with duplicates collapsed. Google has only the description, so asking for
  // promotional text is refused.
  const std::vector<Case> cases = {
      {Store::Apple, std::nullopt, std::vector{F::Description, F::PromotionalText}},
      {Store::Apple, std::vector<F>{}, std::vector{F::Description, F::PromotionalText}},
      {Store::Apple, std::vector{F::PromotionalText, F::Description, F::PromotionalText},
       std::vector{F::Description, F::PromotionalText}},
      {Store::Google, std::nullopt, std::vector{F::Description}},
      {Store::Google, std::vector{F::Description}, std::vector{F::Description}},
      {Store::Google, std::vector{F::Description, F::PromotionalText},
       std::unexpected(ApiError::invalid_input("Google listings have no promotional text"))},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_copy_fields(c.store, c.requested), c.expected);
}

TEST(OverlayListing, TheOverlaysTextsWinEvenEmptyOnesAndItsLocale) {
  const Listing base{.locale = "en-US", .title = "A", .subtitle = "S", .keywords = "k"};
  // The empty subtitle here still replaces S; title and keywords, not set on the overlay, keep the
  // base values.
  const Listing overlay{.locale = "en-GB", .subtitle = "", .description = "D"};
  EXPECT_EQ(
      overlay_listing(base, overlay),
      (Listing{
          .locale = "en-GB", .title = "A", .subtitle = "", .keywords = "k", .description = "D"}));
}

TEST(PublishReports, BothFormsAreWrittenWithEveryKeyInByteOrder) {
  const AppStorePublishReport apple{
      .app_id = "571800810",
      .platform = "IOS",
      .version_id = "v-9",
      .version_string = "2.1",
      .version_action = {.kind = VersionAction::Kind::Renamed, .from = "2.0"},
      .locales = {{.locale = "en-US",
                   .action = PublishAction::Updated,
                   .fields = {{ListingField::Subtitle, std::nullopt, "Timer"}},
                   .notes = {"kept keywords"}},
                  {.locale = "de-DE", .action = PublishAction::Failed, .error = "409"}},
      .warnings = {"w"}};
  // Keys come out sorted. An Apple locale always carries error (null when unset), fields and
  // notes, even when empty, and submitted_for_review defaults to false.
  EXPECT_EQ(
      to_value(apple).dump(),
      R"({"app_id":"571800810","locales":[{"action":"updated","error":null,"fields":[{"after":"Timer","before":null,"field":"subtitle"}],"locale":"en-US","notes":["kept keywords"]},)"
      R"({"action":"failed","error":"409","fields":[],"locale":"de-DE","notes":[]}],"platform":"IOS","submitted_for_review":false,)"
      R"("version_action":{"from":"2.0","kind":"renamed"},"version_id":"v-9","version_string":"2.1","warnings":["w"]})");
  // A created version action has no from key.
  EXPECT_EQ(
      to_value(AppStorePublishReport{.version_action = {.kind = VersionAction::Kind::Created}})
          .at("version_action")
          .dump(),
      R"({"kind":"created"})");

  const GooglePlayPublishReport google{
      .package = "com.focus",
      .locales = {{.locale = "en-US",
                   .action = PublishAction::Created,
                   .fields = {{ListingField::ShortDescription, "old", "new"}}}},
      .details = {{"fullDescription", std::nullopt, "D"}},
      .committed = true};
  // Google locale entries carry no error or notes keys; a missing before shows as null, and
  // sent_for_review and warnings appear with their defaults.
  EXPECT_EQ(
      to_value(google).dump(),
      R"({"committed":true,"details":[{"after":"D","before":null,"field":"fullDescription"}],)"
      R"("locales":[{"action":"created","fields":[{"after":"new","before":"old","field":"short_description"}],"locale":"en-US"}],)"
      R"("package":"com.focus","sent_for_review":false,"warnings":[]})");
}

class PublishOutcome : public testing::OptimizerTest {};

TEST_F(PublishOutcome, KeepsTheTimeVersionAndReportAndClearsAnEarlierVersion) {
  const std::int64_t project = add_project(Store::Apple);
  const nlohmann::json first = {{"package", "a"}};
  const nlohmann::json second = {{"package", "b"}};
  // A time with milliseconds, to show they are dropped when stored.
  const auto at = quor_core::TimePoint(std::chrono::milliseconds(1'738'314'300'789));
  ASSERT_TRUE(record_publish_outcome(*engine_, project, at, "2.1", first));
  // Each recorded outcome announces the project once.
  EXPECT_EQ(changed_projects(), std::vector<std::string>{std::to_string(project)});
  ASSERT_TRUE(record_publish_outcome(*engine_, project, at, std::nullopt, second));
  const OptimizerDoc doc = stored_doc(project);
  EXPECT_EQ(doc.state.last_published_at, "2025-01-31T09:05:00Z");
  // Recording without a version clears the earlier "2.1" instead of keeping it.
  EXPECT_EQ(doc.state.last_published_version, std::nullopt);
  EXPECT_EQ(doc.last_publish.get(), second);
  // Publishing returns the step to Idle.
  EXPECT_EQ(doc.state.step, OptimizerStep::Idle);
  // Each record saves once, so two records give revision 2.
  EXPECT_EQ(revision(project), 2u);

  // An unknown project is refused as not found.
  EXPECT_EQ(record_publish_outcome(*engine_, 999, at, "1", first).error(),
            ApiError::not_found("project", "999"));
}

}  // namespace
}  // namespace engine::workflows::optimizer
