/*
 * Publishes store listings and app details to Google Play inside one edit. check_listings
 * validates and trims every locale and checks text lengths before any request is made.
 * publish_play_listing then opens an edit, and a PlayPublishRun sharing the report by reference
 * creates or patches each language and then the details. The edit is validated and committed if
 * anything changed, and deleted if nothing did. Any failure inside the edit goes through
 * rollback_play_edit, which deletes the edit and wraps the cause in EditFailed.
 */
#include "console-google/publish.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_google {
namespace {

using quor_core::FieldChange;
using quor_core::Listing;
using quor_core::ListingField;

// Ties a generic listing field to the PlayListing member holding the server's value, the JSON key
// written, the name used in limit errors, and the maximum length.
struct PlayTextField {
  ListingField field;
  std::optional<std::string> PlayListing::*current;
  std::string_view key;   // in the API's listing
  std::string_view name;  // in the limit message
  std::size_t limit;
};

// Limits are counted in UTF-8 characters, not bytes: 30 for the title, 80 for the short
// description and 4000 for the full description.
constexpr PlayTextField kPlayTextFields[] = {
    {ListingField::Title, &PlayListing::title, "title", "Title", 30},
    {ListingField::ShortDescription, &PlayListing::short_description, "shortDescription",
     "ShortDescription", 80},
    {ListingField::Description, &PlayListing::full_description, "fullDescription", "Description",
     4000},
};

// The App Store's fields, which Google Play has no place for.
constexpr std::pair<ListingField, std::string_view> kAppStoreOnlyFields[] = {
    {ListingField::Subtitle, "subtitle"},
    {ListingField::Keywords, "keywords"},
    {ListingField::PromotionalText, "promotional text"},
};

struct DetailField {
  std::optional<std::string> AppDetails::*member;
  std::string_view key;
};

// The table order is the order in which detail changes are reported.
constexpr DetailField kDetailFields[] = {
    {&AppDetails::default_language, "defaultLanguage"},
    {&AppDetails::contact_website, "contactWebsite"},
    {&AppDetails::contact_email, "contactEmail"},
    {&AppDetails::contact_phone, "contactPhone"},
};

GoogleConsoleError invalid_input(std::string message) {
  return GoogleConsoleError::InvalidInput{std::move(message)};
}

// Checks every listing and trims its locale; the warnings for App Store
// fields are added to `warnings`.
std::expected<void, GoogleConsoleError> check_listings(std::vector<Listing>& listings,
                                                       std::vector<std::string>& warnings) {
  // It holds lower-cased locales, so "en-US" followed by "en-us" is rejected as a duplicate.
  std::set<std::string> seen;
  for (Listing& listing : listings) {
    // The trimmed locale is what gets validated. The error message below quotes the locale as
    // given.
    const std::string locale(quor_core::utf8::trim_white_space(listing.locale));
    if (!check_play_language(locale)) {
      return std::unexpected(invalid_input("invalid language code '" + listing.locale + "'"));
    }
    if (!seen.insert(quor_core::ascii_lower(locale)).second) {
      return std::unexpected(invalid_input("duplicate language '" + locale + "'"));
    }
    for (const PlayTextField& field : kPlayTextFields) {
      const std::optional<std::string>& text = listing.field(field.field);
      if (!text) continue;
      // For example, a 31-character title fails with "en-US: Title is 31 characters (limit 30)".
      const std::size_t count = quor_core::utf8::count_chars(*text);
      if (count > field.limit) {
        return std::unexpected(invalid_input(locale + ": " + std::string(field.name) + " is " +
                                             std::to_string(count) + " characters (limit " +
                                             std::to_string(field.limit) + ")"));
      }
    }
    // App Store fields only add a warning; publishing goes on without them.
    for (const auto& [field, name] : kAppStoreOnlyFields) {
      if (listing.field(field)) {
        warnings.push_back(locale + ": " + std::string(name) +
                           " is an App Store field and was ignored");
      }
    }
    // The locale is stored trimmed, so lookups and request paths later use that form.
    listing.locale = locale;
  }
  return {};
}

// The match ignores ASCII case, so a requested "en-us" finds the server's "en-US". The first match
// wins.
const PlayListing* find_language(const std::vector<PlayListing>& listings,
                                 std::string_view language) {
  const auto found = std::ranges::find_if(listings, [&](const PlayListing& listing) {
    return quor_core::equals_ignoring_ascii_case(listing.language, language);
  });
  return found == listings.end() ? nullptr : &*found;
}

// The work inside the open edit; every failure ends it at once.
class PlayPublishRun {
 public:
  PlayPublishRun(const PlayClient& client, const PlayEdit& edit, PlayPublishReport& report,
                 std::stop_token stop)
      : client_(client), edit_(edit), report_(report), stop_(std::move(stop)) {}

  // The server's listings are read once before any write. Languages created here are not added to
  // current_, and check_listings has already ruled out repeats.
  std::expected<void, GoogleConsoleError> write_languages(std::vector<Listing> listings) {
    current_ = TRY(list_play_edit_listings(client_, edit_, stop_));
    // Processing stops at the first failing language, even though earlier languages were already
    // written into the edit.
    for (Listing& listing : listings) TRY(write_language(std::move(listing)));
    return {};
  }

  // Nothing is sent when no detail differs. Otherwise the PATCH carries only the changed members,
  // and the answer must read as AppDetails. report_.details is set only after that succeeds.
  std::expected<void, GoogleConsoleError> write_details(const AppDetails& wanted) {
    const AppDetails current = TRY(get_play_edit_details(client_, edit_, stop_));
    auto [changes, patch] = app_details_changes(current, wanted);
    if (changes.empty()) return {};
    nlohmann::json body = nlohmann::json::object();
    for (const DetailField& field : kDetailFields) {
      if (patch.*field.member) body[std::string(field.key)] = *(patch.*field.member);
    }
    TRY(read_app_details(TRY(send(netkit::HttpMethod::Patch, "/details", &body))));
    report_.details = std::move(changes);
    return {};
  }

 private:
  std::expected<void, GoogleConsoleError> write_language(Listing listing) {
    const PlayListing* current = find_language(current_, listing.locale);
    // A new language with a title and short description but no full description borrows the
    // default language's description. If none is usable, it stays empty and the check below
    // rejects the language.
    if (current == nullptr && listing.title && listing.short_description && !listing.description) {
      listing.description = TRY(default_description());
    }
    PlayLocaleResult result{listing.locale, {}, PlayLocaleAction::Unchanged};
    nlohmann::json patch = nlohmann::json::object();
    for (const PlayTextField& field : kPlayTextFields) {
      // Stands for the server's value of every field when the language does not exist yet.
      const std::optional<std::string> none;
      // Unchanged fields are skipped. Each change's after value goes into the patch under the API
      // key and is recorded in the result.
      auto change = quor_core::diff_listing_field(
          field.field, current ? current->*field.current : none, listing.field(field.field));
      if (!change) continue;
      patch[std::string(field.key)] = change->after;
      result.fields.push_back(*std::move(change));
    }
    // A new language is created with one PUT carrying all three texts under the trimmed requested
    // locale, not with the field patch.
    if (current == nullptr) {
      if (!listing.title || !listing.short_description || !listing.description) {
        return std::unexpected(
            invalid_input(listing.locale +
                          ": a new language needs title, short description and full description"));
      }
      const nlohmann::json body = {{"language", listing.locale},
                                   {"title", *listing.title},
                                   {"shortDescription", *listing.short_description},
                                   {"fullDescription", *listing.description}};
      TRY(read_listing_answer(
          TRY(send(netkit::HttpMethod::Put, "/listings/" + listing.locale, &body))));
      result.action = PlayLocaleAction::Created;
    } else if (!result.fields.empty()) {
      // The PATCH path uses the server's spelling of the language, which goes unescaped into the
      // path, so it must pass the same check.
      if (!check_play_language(current->language)) {
        return std::unexpected(invalid_input("invalid language code '" + current->language + "'"));
      }
      TRY(read_listing_answer(
          TRY(send(netkit::HttpMethod::Patch, "/listings/" + current->language, &patch))));
      result.action = PlayLocaleAction::Updated;
    }
    // A language with nothing changed is still reported, with its action left as Unchanged.
    report_.locales.push_back(std::move(result));
    return {};
  }

  // The default language's full description, when it holds more than
  // white space; the details are read once per publish.
  std::expected<std::optional<std::string>, GoogleConsoleError> default_description() {
    // Outer empty means not yet looked up; an inner nullopt means looked up and nothing usable.
    // Either way the details are fetched at most once.
    if (!default_description_) {
      const AppDetails details = TRY(get_play_edit_details(client_, edit_, stop_));
      std::optional<std::string> text;
      if (details.default_language) {
        const PlayListing* listing = find_language(current_, *details.default_language);
        // A description that is only white space counts as none.
        if (listing && listing->full_description &&
            !quor_core::utf8::trim_white_space(*listing->full_description).empty()) {
          text = listing->full_description;
        }
      }
      default_description_ = std::move(text);
    }
    return *default_description_;
  }

  std::expected<nlohmann::json, GoogleConsoleError> send(netkit::HttpMethod method,
                                                         std::string_view suffix,
                                                         const nlohmann::json* body) {
    return play_edit_request(client_, edit_, method, suffix, {}, body, stop_);
  }

  const PlayClient& client_;
  // A reference, so the run must not outlive the edit; publish_play_listing keeps the run local to
  // its lambda.
  const PlayEdit& edit_;
  PlayPublishReport& report_;
  std::stop_token stop_;
  std::vector<PlayListing> current_;
  std::optional<std::optional<std::string>> default_description_;
};

}  // namespace

std::pair<std::vector<DetailChange>, AppDetails> app_details_changes(const AppDetails& current,
                                                                     const AppDetails& wanted) {
  std::vector<DetailChange> changes;
  AppDetails patch;
  for (const DetailField& field : kDetailFields) {
    const std::optional<std::string>& want = wanted.*field.member;
    const std::optional<std::string>& have = current.*field.member;
    if (!want || *want == have.value_or("")) continue;
    changes.push_back({std::string(field.key), have, *want});
    patch.*field.member = want;
  }
  return {std::move(changes), std::move(patch)};
}

// The delete's outcome becomes the rolled_back flag, and the original failure is kept, shared, as
// the cause.
GoogleConsoleError rollback_play_edit(const PlayClient& client, const PlayEdit& edit,
                                      GoogleConsoleError failure) {
  const bool rolled_back = delete_play_edit(client, edit);
  return GoogleConsoleError::EditFailed{
      std::make_shared<const GoogleConsoleError>(std::move(failure)), rolled_back};
}

std::expected<PlayPublishReport, GoogleConsoleError> publish_play_listing(
    const PlayClient& client, std::string_view package, std::vector<Listing> listings,
    const std::optional<AppDetails>& details, bool send_for_review, std::stop_token stop) {
  PlayPublishReport report;
  // Input problems fail here, before any edit is opened.
  TRY(check_listings(listings, report.warnings));
  const PlayEdit edit = TRY(insert_play_edit(client, package, stop));
  // The edit id is recorded even if a later step fails.
  report.edit_id = edit.id;
  const auto in_edit = [&]() -> std::expected<void, GoogleConsoleError> {
    PlayPublishRun run(client, edit, report, stop);
    TRY(run.write_languages(std::move(listings)));
    if (details) TRY(run.write_details(*details));
    const bool changed = !report.details.empty() ||
                         std::ranges::any_of(report.locales, [](const PlayLocaleResult& result) {
                           return result.action != PlayLocaleAction::Unchanged;
                         });
    // With no change the edit is deleted instead of committed, and committed stays false. A failed
    // delete is only logged.
    if (!changed) {
      delete_play_edit(client, edit);
      return {};
    }
    // The edit is validated before the commit. The commit's query is the negation of
    // send_for_review, so true sends "changesNotSentForReview=false".
    TRY(play_edit_request(client, edit, netkit::HttpMethod::Post, ":validate", {}, nullptr, stop));
    TRY(play_edit_request(client, edit, netkit::HttpMethod::Post, ":commit",
                          {{"changesNotSentForReview", send_for_review ? "false" : "true"}},
                          nullptr, stop));
    report.committed = true;
    report.sent_for_review = send_for_review;
    return {};
  };
  // A failure anywhere in the edit, validate and commit included, deletes the edit and returns
  // EditFailed.
  if (auto done = in_edit(); !done) {
    return std::unexpected(rollback_play_edit(client, edit, std::move(done).error()));
  }
  return report;
}

}  // namespace console_google
