/*
 * Tests publish_play_listing. Listings are checked locally before anything is sent. One edit
 * PATCHes changed existing languages and PUTs new ones, then validates and commits. The edit is
 * deleted when nothing differs or when anything inside it fails, and app details can change, with
 * or without review. serve_publish_edit scripts every route edit "7" may touch, listing() builds a
 * Listing with only the given fields set, and error_text reduces a result to "ok" or the error
 * message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-google/publish.h"
#include "libs/console-google/tests/fake_google.h"

namespace console_google {
namespace {

using quor_core::FieldChange;
using quor_core::Listing;
using quor_core::ListingField;
using testing::FakeGoogle;
using testing::Sent;

constexpr std::string_view kPublishEdits =
    "/androidpublisher/v3/applications/com.example.app/edits";
const std::string kPublishEdit = std::string(kPublishEdits) + "/7";

// The current state: en-US has all three texts, and fr-FR has only a title, so adding a language
// copies its description from en-US.
constexpr std::string_view kCurrentListings =
    R"({"listings":[{"language":"en-US","title":"Old","shortDescription":"Short",)"
    R"("fullDescription":"Full text"},{"language":"fr-FR","title":"Bonjour"}]})";

void serve_publish_edit(FakeGoogle& fake, std::string_view listings = kCurrentListings) {
  fake.server.on("POST", std::string(kPublishEdits), {{200, R"({"id":"7"})"}});
  fake.server.on("GET", kPublishEdit + "/listings", {{200, std::string(listings)}});
  fake.server.on("GET", kPublishEdit + "/details", {{200, R"({"defaultLanguage":"en-US"})"}});
  fake.server.on("PUT", kPublishEdit + "/listings/de-DE", {{200, R"({"language":"de-DE"})"}});
  fake.server.on("PATCH", kPublishEdit + "/listings/en-US", {{200, R"({"language":"en-US"})"}});
  fake.server.on("POST", kPublishEdit + ":validate", {{200, R"({"id":"7"})"}});
  fake.server.on("POST", kPublishEdit + ":commit", {{200, R"({"id":"7"})"}});
  fake.server.on("DELETE", kPublishEdit, {{204}});
}

Listing listing(std::string locale, std::optional<std::string> title,
                std::optional<std::string> short_description = {},
                std::optional<std::string> description = {}) {
  Listing out;
  out.locale = std::move(locale);
  out.title = std::move(title);
  out.short_description = std::move(short_description);
  out.description = std::move(description);
  return out;
}

std::string error_text(const std::expected<PlayPublishReport, GoogleConsoleError>& report) {
  return report ? "ok" : report.error().message();
}

// These are all caught locally. Malformed codes are quoted as given, while duplicates are found
// after trimming and compare case-insensitively (" en-us " clashes with "en-US"). Limits are 30,
// 80 and 4000 characters for title, short description and description.
TEST(PublishPlayListing, RefusesBadListingsBeforeSendingAnything) {
  const std::string thirty_one(31, 'a');
  Listing subtitle_only = listing("en-US", std::nullopt);
  subtitle_only.subtitle = "";
  const struct {
    std::vector<Listing> listings;
    std::string error;
  } kCases[] = {
      {{listing("en_US", "T")}, "invalid input: invalid language code 'en_US'"},
      {{listing(" e-US ", "T")}, "invalid input: invalid language code ' e-US '"},
      {{listing("en-", "T")}, "invalid input: invalid language code 'en-'"},
      {{listing("en--US", "T")}, "invalid input: invalid language code 'en--US'"},
      {{listing("en-US", "T"), listing(" en-us ", "T")},
       "invalid input: duplicate language 'en-us'"},
      {{listing("en-US", thirty_one)}, "invalid input: en-US: Title is 31 characters (limit 30)"},
      {{listing("en-US", "T", std::string(81, 'b'))},
       "invalid input: en-US: ShortDescription is 81 characters (limit 80)"},
      {{listing("en-US", "T", "S", std::string(4001, 'c'))},
       "invalid input: en-US: Description is 4001 characters (limit 4000)"},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    serve_publish_edit(fake);
    EXPECT_EQ(error_text(publish_play_listing(*fake.client(), "com.example.app", c.listings,
                                              std::nullopt, false)),
              c.error);
    // Nothing at all is sent, not even a token request.
    EXPECT_TRUE(fake.sent().empty()) << c.error;
  }
}

// " EN-us" matches the existing en-US case-insensitively, and the report keeps the trimmed input
// spelling while the PATCH path uses Play's "en-US". Only the title differs, so the PATCH carries
// only the title. fr-FR matches exactly and sends nothing. The subtitle and promotional text only
// produce warnings. With the last argument false, the commit asks for
// changesNotSentForReview=true.
TEST(PublishPlayListing, CreatesAndPatchesInOneEditAndCommitsWithoutReview) {
  FakeGoogle fake;
  serve_publish_edit(fake);
  // 30 letters of two bytes each stay within the title's limit.
  std::string long_title;
  // Sixty bytes but thirty characters; the limit is counted in characters, so this title is
  // accepted.
  for (int i = 0; i < 30; ++i) long_title += "é";
  Listing german = listing("de-DE", "Hallo", "Kurz");
  german.subtitle = "";
  german.promotional_text = "Promo";
  const auto report = publish_play_listing(
      *fake.client(), " com.example.app ",
      {listing(" EN-us", long_title, "Short"), german, listing("fr-FR", "Bonjour")}, std::nullopt,
      false);
  ASSERT_TRUE(report) << report.error().message();

  EXPECT_EQ(report->edit_id, "7");
  EXPECT_TRUE(report->committed);
  EXPECT_FALSE(report->sent_for_review);
  EXPECT_EQ(
      report->warnings,
      (std::vector<std::string>{"de-DE: subtitle is an App Store field and was ignored",
                                "de-DE: promotional text is an App Store field and was ignored"}));
  ASSERT_EQ(report->locales.size(), 3u);
  EXPECT_EQ(report->locales[0].locale, "EN-us");
  EXPECT_EQ(report->locales[0].action, PlayLocaleAction::Updated);
  EXPECT_EQ(report->locales[0].fields,
            (std::vector<FieldChange>{{ListingField::Title, "Old", long_title}}));
  EXPECT_EQ(report->locales[1].action, PlayLocaleAction::Created);
  // The new language takes the default language's description.
  EXPECT_EQ(report->locales[1].fields,
            (std::vector<FieldChange>{{ListingField::Title, std::nullopt, "Hallo"},
                                      {ListingField::ShortDescription, std::nullopt, "Kurz"},
                                      {ListingField::Description, std::nullopt, "Full text"}}));
  EXPECT_EQ(report->locales[2].action, PlayLocaleAction::Unchanged);

  const nlohmann::json patch = {{"title", long_title}};
  const nlohmann::json put = {{"language", "de-DE"},
                              {"title", "Hallo"},
                              {"shortDescription", "Kurz"},
                              {"fullDescription", "Full text"}};
  // Details are fetched only after the PATCH, when the new de-DE needs the default language's
  // description. The PUT carries the language itself plus all three texts.
  EXPECT_EQ(
      fake.api_sent(),
      (std::vector<Sent>{{"POST", std::string(kPublishEdits), "{}"},
                         {"GET", kPublishEdit + "/listings", ""},
                         {"PATCH", kPublishEdit + "/listings/en-US", patch.dump()},
                         {"GET", kPublishEdit + "/details", ""},
                         {"PUT", kPublishEdit + "/listings/de-DE", put.dump()},
                         {"POST", kPublishEdit + ":validate", ""},
                         {"POST", kPublishEdit + ":commit?changesNotSentForReview=true", ""}}));
}

// Both an empty list and a fr-FR listing that matches the current one (its empty short description
// against none) leave nothing to send. The edit is then deleted without validate or commit, even
// though review was asked for.
TEST(PublishPlayListing, DeletesTheEditWhenNothingDiffers) {
  for (const std::vector<Listing>& listings :
       {std::vector<Listing>{}, std::vector<Listing>{listing("fr-fr", "Bonjour", "")}}) {
    FakeGoogle fake;
    serve_publish_edit(fake);
    const auto report =
        publish_play_listing(*fake.client(), "com.example.app", listings, std::nullopt, true);
    ASSERT_TRUE(report);
    EXPECT_FALSE(report->committed);
    EXPECT_FALSE(report->sent_for_review);
    EXPECT_EQ(fake.api_sent(), (std::vector<Sent>{{"POST", std::string(kPublishEdits), "{}"},
                                                  {"GET", kPublishEdit + "/listings", ""},
                                                  {"DELETE", kPublishEdit, ""}}));
  }
}

// defaultLanguage equals the current value, so it is absent from the report and from the PATCH
// body; only the new contactEmail is sent. The six requests are: open, listings, details, details
// PATCH, validate, commit. Asking for review makes the commit flag false.
TEST(PublishPlayListing, ChangesTheAppDetailsAndSendsForReviewWhenAsked) {
  FakeGoogle fake;
  serve_publish_edit(fake);
  fake.server.on("PATCH", kPublishEdit + "/details", {{200, R"({"defaultLanguage":"en-US"})"}});
  AppDetails wanted;
  wanted.default_language = "en-US";
  wanted.contact_email = "help@example.com";
  const auto report = publish_play_listing(*fake.client(), "com.example.app", {}, wanted, true);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->details,
            (std::vector<DetailChange>{{"contactEmail", std::nullopt, "help@example.com"}}));
  EXPECT_TRUE(report->sent_for_review);
  const std::vector<Sent> sent = fake.api_sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[3],
            (Sent{"PATCH", kPublishEdit + "/details", R"({"contactEmail":"help@example.com"})"}));
  EXPECT_EQ(sent[5].target, kPublishEdit + ":commit?changesNotSentForReview=false");
}

// A 403 on commit or validate ends in "rolled back" or "rollback failed", depending on the
// DELETE's status. A new language lacking a description is refused inside the edit: in one case
// the default language's description is only whitespace, in the other the new listing is
// incomplete. The whole edit is then deleted.
TEST(PublishPlayListing, AFailureInsideTheEditDeletesIt) {
  const std::string no_description =
      R"({"listings":[{"language":"en-US","title":"Old","fullDescription":" \n"}]})";
  const struct {
    std::string listings;
    std::vector<Listing> input;
    std::string failing_route;  // "METHOD path", answered 403
    int delete_status;
    std::string error;
  } kCases[] = {
      {std::string(kCurrentListings),
       {listing("en-US", "New")},
       "POST " + kPublishEdit + ":commit",
       204,
       "edit failed (rolled back): Google Play denied access (403): HTTP 403. " +
           std::string(kPlayForbiddenHint)},
      {std::string(kCurrentListings),
       {listing("en-US", "New")},
       "POST " + kPublishEdit + ":validate",
       500,
       "edit failed (rollback failed): Google Play denied access (403): HTTP 403. " +
           std::string(kPlayForbiddenHint)},
      {no_description,
       {listing("de-DE", "Hallo", "Kurz")},
       "",
       204,
       "edit failed (rolled back): invalid input: de-DE: a new language needs title, short "
       "description and full description"},
      {std::string(kCurrentListings),
       {listing("de-DE", "Hallo", "Kurz", "Lang"), listing("it-IT", "Ciao")},
       "",
       204,
       "edit failed (rolled back): invalid input: it-IT: a new language needs title, short "
       "description and full description"},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    serve_publish_edit(fake, c.listings);
    // Registered after serve_publish_edit, so this DELETE status replaces the default 204.
    fake.server.on("DELETE", kPublishEdit, {{c.delete_status}});
    if (!c.failing_route.empty()) {
      const std::size_t space = c.failing_route.find(' ');
      // failing_route is split at its first space into method and path.
      fake.server.on(c.failing_route.substr(0, space), c.failing_route.substr(space + 1), {{403}});
    }
    const auto report =
        publish_play_listing(*fake.client(), "com.example.app", c.input, std::nullopt, false);
    EXPECT_EQ(error_text(report), c.error);
    const std::vector<Sent> sent = fake.api_sent();
    ASSERT_FALSE(sent.empty());
    // Every case ends with the DELETE. No commit is sent unless the commit itself is the route
    // that fails.
    EXPECT_EQ(sent.back(), (Sent{"DELETE", kPublishEdit, ""})) << c.error;
    EXPECT_TRUE(
        std::ranges::none_of(
            sent, [](const Sent& s) { return s.target.find(":commit") != std::string::npos; }) ||
        c.failing_route.ends_with(":commit"));
  }
}

}  // namespace
}  // namespace console_google
