/*
 * Tests read_play_listing and test_google_console against FakeGoogle. They cover package and
 * language-code checks, and the edit's life cycle: a POST opens it, details are read and then
 * listings, and a DELETE closes it, even after a failure. They also cover error texts for bad
 * input and bad responses, and the fact that a refused token opens no edit. serve_edit scripts the
 * fake routes for edit "e-1_A", and summary_text reduces either result to one comparable string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console-google/edits.h"
#include "libs/console-google/tests/fake_google.h"
#include "tests/fakes/log_capture.h"

namespace console_google {
namespace {

using testing::FakeGoogle;
using testing::Sent;

constexpr std::string_view kEdits = "/androidpublisher/v3/applications/com.example.app/edits";
// The id holds "-" and "_", which the client accepts, unlike the "/" and space refused in the test
// below.
const std::string kEdit = std::string(kEdits) + "/e-1_A";

void serve_edit(FakeGoogle& fake, std::string details, std::string listings) {
  fake.server.on("POST", std::string(kEdits),
                 {{200, R"({"id":"e-1_A","expiryTimeSeconds":"17"})"}});
  fake.server.on("GET", kEdit + "/details", {{200, std::move(details)}});
  fake.server.on("GET", kEdit + "/listings", {{200, std::move(listings)}});
  fake.server.on("DELETE", kEdit, {{204}});
}

// Format is "package [lang lang ] default title". Each language is followed by a space, and "-"
// stands for an absent default language or title. For example: "com.example.app [en-US ] en-US
// Hi".
std::string summary_text(const std::expected<PlayListingSummary, GoogleConsoleError>& summary) {
  if (!summary) return summary.error().message();
  std::string text = summary->package + " [";
  for (const std::string& language : summary->languages) text += language + " ";
  return text + "] " + summary->default_language.value_or("-") + " " + summary->title.value_or("-");
}

TEST(PlayNames, ChecksPackageNamesAndLanguageCodes) {
  for (std::string_view good : {"com.example.app", "a", "a_1.B2"}) {
    EXPECT_TRUE(check_play_package_name(good)) << good;
  }
  // Rejected, in order: empty, empty first segment, empty last segment, empty middle segment, a
  // segment starting with a digit, a hyphen, a segment starting with "_", and a non-ASCII letter.
  for (std::string_view bad : {"", ".a", "a.", "a..b", "1a.b", "a.b-c", "a._b", "a.é"}) {
    EXPECT_FALSE(check_play_package_name(bad)) << bad;
  }
  for (std::string_view good : {"en", "en-US", "es-419", "zh-Hant-TW", "fil"}) {
    EXPECT_TRUE(check_play_language(good)) << good;
  }
  // "e-US" has a one-letter primary subtag, "engl" a four-letter one, "en_US" uses an underscore,
  // and "en-123456789" has a subtag that is too long.
  for (std::string_view bad : {"", "e-US", "en-", "en--US", "en_US", "engl", "en-123456789"}) {
    EXPECT_FALSE(check_play_language(bad)) << bad;
  }
}

// Languages are reported in response order with duplicates kept. The title comes from the first
// listing whose language equals the default language byte for byte ("Hi", not "Second"). Unknown
// keys such as "kind" and "contactEmail" are ignored, and a missing "listings" array reads as
// none.
TEST(ReadPlayListing, ReadsThroughAnEditAndDeletesIt) {
  const struct {
    std::string details;
    std::string listings;
    std::string summary;
  } kCases[] = {
      {R"({"defaultLanguage":"en-US","contactEmail":"a@b.c"})",
       R"({"listings":[{"language":"de-DE","title":"Hallo"},{"language":"en-US","title":"Hi",)"
       R"("fullDescription":"x"},{"language":"en-US","title":"Second"}],"kind":"k"})",
       "com.example.app [de-DE en-US en-US ] en-US Hi"},
      // Languages compare byte for byte.
      {R"({"defaultLanguage":"en-US"})",
       R"({"listings":[{"language":"en-us","title":"Hi"},{"language":"de-DE"}]})",
       "com.example.app [en-us de-DE ] en-US -"},
      {R"({"defaultLanguage":"en-US"})", R"({})", "com.example.app [] en-US -"},
      {R"({"defaultLanguage":null})", R"({"listings":[{"language":"en-US","title":"Hi"}]})",
       "com.example.app [en-US ] - -"},
      {R"({"defaultLanguage":"en-US"})", R"({"listings":[{"language":"en-US"}]})",
       "com.example.app [en-US ] en-US -"},
      {R"({})", R"({"listings":[{"title":"no language"}]})",
       "unexpected Google Play response: missing field `language`"},
      {R"({"defaultLanguage":5})", R"({})",
       "unexpected Google Play response: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    serve_edit(fake, c.details, c.listings);
    // The package name is trimmed before use, so the surrounding space and tab are accepted.
    EXPECT_EQ(summary_text(read_play_listing(*fake.client(), " com.example.app\t")), c.summary)
        << c.details << c.listings;
    // Details, then listings when the details read; the edit is deleted
    // whatever they gave.
    std::vector<Sent> expected = {{"POST", std::string(kEdits), "{}"},
                                  {"GET", kEdit + "/details", ""}};
    // Only the integer-typed defaultLanguage case contains "5". There the details fail to parse,
    // so listings are never requested, but the DELETE is still sent.
    if (!c.details.contains("5")) expected.push_back({"GET", kEdit + "/listings", ""});
    expected.push_back({"DELETE", kEdit, ""});
    EXPECT_EQ(fake.api_sent(), expected) << c.details << c.listings;
  }
}

TEST(ReadPlayListing, DeletesTheEditAfterAFailedDetailsRead) {
  FakeGoogle fake;
  serve_edit(fake, "", "");
  // This later registration is the one that answers, so the details read fails with Play's own
  // message wrapped in the not-found error.
  fake.server.on("GET", kEdit + "/details", {{404, R"({"error":{"message":"No app"}})"}});
  EXPECT_EQ(summary_text(read_play_listing(*fake.client(), "com.example.app")),
            "Google Play resource not found: No app");
  EXPECT_EQ(fake.api_sent(), (std::vector<Sent>{{"POST", std::string(kEdits), "{}"},
                                                {"GET", kEdit + "/details", ""},
                                                {"DELETE", kEdit, ""}}));
}

// A failed DELETE does not change the result. It is logged once as a warning under the edits
// target, with the edit id and the API error as fields.
TEST(ReadPlayListing, AFailedDeleteIsLoggedAndTheSummaryStillReturned) {
  const fakes::LogCapture log;
  FakeGoogle fake;
  serve_edit(fake, R"({"defaultLanguage":"en-US"})",
             R"({"listings":[{"language":"en-US","title":"Hi"}]})");
  fake.server.on("DELETE", kEdit, {{500}});
  EXPECT_EQ(summary_text(read_play_listing(*fake.client(), "com.example.app")),
            "com.example.app [en-US ] en-US Hi");
  const auto warnings = log.with_message("failed to delete Play edit; it will expire on its own");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].target, "console_google::edits");
  EXPECT_EQ(fakes::field(warnings[0], "edit_id"), "e-1_A");
  EXPECT_EQ(fakes::field(warnings[0], "error"), "Google Play API error 500: HTTP 500");
}

// An invalid package is refused before any API request (0 sent), and the error quotes the trimmed
// name. A bad or missing edit id, or a mistyped expiry, leaves only the opening POST (1 sent),
// with no DELETE since there is no usable id.
TEST(ReadPlayListing, RefusesBadPackagesAndEditIdsWithoutDeleting) {
  const struct {
    std::string package;
    fakes::Reply edit;
    std::string error;
  } kCases[] = {
      {"1example.app",
       {200, R"({"id":"1"})"},
       "invalid input: invalid package name '1example.app'"},
      {" com.ex-ample ",
       {200, R"({"id":"1"})"},
       "invalid input: invalid package name 'com.ex-ample'"},
      {"com.example.app",
       {200, R"({"id":""})"},
       "unexpected Google Play response: edit id missing or malformed"},
      {"com.example.app",
       {200, R"({"id":"a/b"})"},
       "unexpected Google Play response: edit id missing or malformed"},
      {"com.example.app",
       {200, R"({"id":"a b"})"},
       "unexpected Google Play response: edit id missing or malformed"},
      {"com.example.app",
       {200, R"({"expiryTimeSeconds":"1"})"},
       "unexpected Google Play response: missing field `id`"},
      {"com.example.app",
       {200, R"({"id":"1","expiryTimeSeconds":1})"},
       "unexpected Google Play response: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : kCases) {
    FakeGoogle fake;
    fake.server.on("POST", std::string(kEdits), {c.edit});
    EXPECT_EQ(summary_text(read_play_listing(*fake.client(), c.package)), c.error) << c.package;
    EXPECT_EQ(fake.api_sent().size(), c.error.starts_with("invalid input") ? 0u : 1u);
  }
}

// A 400 from the token endpoint surfaces as a sign-in failure before any API request. A fresh fake
// with the default grant then reads the listing normally, with no listings.
TEST(TestGoogleConsole, ARefusedKeyOpensNoEdit) {
  FakeGoogle fake;
  serve_edit(fake, R"({"defaultLanguage":"en-US"})", R"({})");
  fake.server.on("POST", "/token", {{400, R"({"error":"invalid_grant"})"}});
  EXPECT_EQ(summary_text(test_google_console(*fake.client(), "com.example.app")),
            "Google sign-in failed: invalid_grant");
  EXPECT_TRUE(fake.api_sent().empty());

  FakeGoogle ok;
  serve_edit(ok, R"({"defaultLanguage":"en-US"})", R"({})");
  EXPECT_EQ(summary_text(test_google_console(*ok.client(), "com.example.app")),
            "com.example.app [] en-US -");
}

}  // namespace
}  // namespace console_google
