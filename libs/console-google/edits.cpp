/*
 * Implements the Play Developer API's edit calls. JSON record descriptors map the API's camelCase
 * keys onto AppDetails, PlayListing and two private answer shapes. Two validators check package
 * names and language codes before they are put into request paths. insert_play_edit opens an edit
 * with the trimmed package name, and every later call builds its path from that PlayEdit through
 * play_edit_request and play_send. read_play_listing opens an edit, reads the details and then the
 * listings, and deletes the edit whatever the reads returned.
 */
#include "console-google/edits.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "quor-core/json/record.h"
#include "quor-core/log.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/utf8.h"
#include "quor-core/try.h"

namespace console_google {

namespace json = quor_core::json;

// Each descriptor is a static constexpr table that lists one member per API key. read_parsed uses
// it to fill the struct from a JSON object.
const json::RecordDescriptor& json_record(json::Tag<AppDetails>) {
  static constexpr json::Field kFields[] = {
      json::field<&AppDetails::default_language>("defaultLanguage"),
      json::field<&AppDetails::contact_website>("contactWebsite"),
      json::field<&AppDetails::contact_email>("contactEmail"),
      json::field<&AppDetails::contact_phone>("contactPhone"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct AppDetails", kFields};
  return kRecord;
}

const json::RecordDescriptor& json_record(json::Tag<PlayListing>) {
  static constexpr json::Field kFields[] = {
      json::field<&PlayListing::language>("language"),
      json::field<&PlayListing::title>("title"),
      json::field<&PlayListing::short_description>("shortDescription"),
      json::field<&PlayListing::full_description>("fullDescription"),
      json::field<&PlayListing::video>("video"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct PlayListing", kFields};
  return kRecord;
}

namespace {

constexpr std::string_view kEditsLogTarget = "console_google::edits";

// The edit as the server returns it. insert_play_edit checks only its id.
struct EditResource {
  std::string id;
  std::optional<std::string> expiry_time_seconds;
};

struct ListingsResponse {
  std::vector<PlayListing> listings;
};

const json::RecordDescriptor& json_record(json::Tag<EditResource>) {
  static constexpr json::Field kFields[] = {
      json::field<&EditResource::id>("id"),
      json::field<&EditResource::expiry_time_seconds>("expiryTimeSeconds"),
  };
  static constexpr json::RecordDescriptor kRecord{"struct EditResource", kFields};
  return kRecord;
}

// kDefaulted lets an answer object without a "listings" key read as an empty vector instead of
// failing.
const json::RecordDescriptor& json_record(json::Tag<ListingsResponse>) {
  static constexpr json::Field kFields[] = {
      json::field<&ListingsResponse::listings>("listings", json::Presence::kDefaulted),
  };
  static constexpr json::RecordDescriptor kRecord{"struct ListingsResponse", kFields};
  return kRecord;
}

// Every malformed body becomes UnexpectedResponse carrying the reader's message, so callers see
// one error kind for answers that do not fit.
template <typename T>
std::expected<T, GoogleConsoleError> read_answer(const nlohmann::json& value) {
  auto record = json::read_parsed<T>(value);
  if (!record) {
    return std::unexpected(GoogleConsoleError::UnexpectedResponse{record.error().message()});
  }
  return *std::move(record);
}

// The id is concatenated unescaped into request paths, so only letters, digits, "-" and "_" are
// allowed, keeping it one path segment. For example, "ab/cd" and "" are both rejected.
bool is_edit_id(std::string_view id) {
  return !id.empty() && std::ranges::all_of(id, [](char c) {
    return quor_core::is_ascii_alnum(c) || c == '-' || c == '_';
  });
}

// Each piece between `separator`s, empty ones included.
template <typename Check>
bool all_parts(std::string_view text, char separator, Check&& check) {
  // Trace for "com.example": find gives 3, so check("com", 0) runs. Then start is 4 and find gives
  // npos, so check("example", 1) runs, end equals size, and the loop returns true. An empty text
  // still gets one check(""). A trailing separator yields a final empty piece.
  for (std::size_t start = 0, index = 0;; ++index) {
    // min turns npos into text.size(), so the last piece runs to the end of the text.
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (!check(text.substr(start, end - start), index)) return false;
    if (end == text.size()) return true;
    start = end + 1;
  }
}

}  // namespace

// Empty parts fail, so "", ".com", "com..app" and "com." are rejected. A single part like "app"
// passes, while "com.1app" fails because its part does not start with a letter.
bool check_play_package_name(std::string_view name) {
  return all_parts(name, '.', [](std::string_view part, std::size_t) {
    return !part.empty() && quor_core::is_ascii_letter(part.front()) &&
           std::ranges::all_of(part,
                               [](char c) { return quor_core::is_ascii_alnum(c) || c == '_'; });
  });
}

// For "en-US", "en" is the 2-letter primary part and "US" is a 1 to 8 alnum part. "english" fails
// on length and "en-" fails on its empty part. Letter case is not checked.
bool check_play_language(std::string_view code) {
  return all_parts(code, '-', [](std::string_view part, std::size_t index) {
    if (index == 0) {
      return (part.size() == 2 || part.size() == 3) &&
             std::ranges::all_of(part, quor_core::is_ascii_letter);
    }
    return !part.empty() && part.size() <= 8 &&
           std::ranges::all_of(part, quor_core::is_ascii_alnum);
  });
}

std::expected<AppDetails, GoogleConsoleError> read_app_details(const nlohmann::json& value) {
  return read_answer<AppDetails>(value);
}

std::expected<PlayListing, GoogleConsoleError> read_listing_answer(const nlohmann::json& value) {
  return read_answer<PlayListing>(value);
}

std::expected<PlayEdit, GoogleConsoleError> insert_play_edit(const PlayClient& client,
                                                             std::string_view package,
                                                             std::stop_token stop) {
  // The trimmed name is the one validated, sent and stored in PlayEdit, so every later path uses
  // it.
  const std::string name(quor_core::utf8::trim_white_space(package));
  if (!check_play_package_name(name)) {
    return std::unexpected(GoogleConsoleError::InvalidInput{"invalid package name '" + name + "'"});
  }
  // The POST carries an empty JSON object rather than no body.
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json answer =
      TRY(play_send(client, netkit::HttpMethod::Post, "applications/" + name + "/edits", {}, &empty,
                    std::move(stop)));
  EditResource edit = TRY(read_answer<EditResource>(answer));
  // The id is checked here, before any later request places it in a path.
  if (!is_edit_id(edit.id)) {
    return std::unexpected(GoogleConsoleError::UnexpectedResponse{"edit id missing or malformed"});
  }
  return PlayEdit{name, std::move(edit.id)};
}

std::expected<nlohmann::json, GoogleConsoleError> play_edit_request(
    const PlayClient& client, const PlayEdit& edit, netkit::HttpMethod method,
    std::string_view suffix, const QueryPairs& query, const nlohmann::json* body,
    std::stop_token stop) {
  // suffix starts with "/" or ":", or is empty for the edit itself. For example,
  // "com.example.app", id "42" and "/listings" give
  // "applications/com.example.app/edits/42/listings".
  const std::string path =
      "applications/" + edit.package + "/edits/" + edit.id + std::string(suffix);
  return play_send(client, method, path, query, body, std::move(stop));
}

std::expected<AppDetails, GoogleConsoleError> get_play_edit_details(const PlayClient& client,
                                                                    const PlayEdit& edit,
                                                                    std::stop_token stop) {
  return read_app_details(
      TRY(play_edit_request(client, edit, netkit::HttpMethod::Get, "/details", {}, nullptr, stop)));
}

std::expected<std::vector<PlayListing>, GoogleConsoleError> list_play_edit_listings(
    const PlayClient& client, const PlayEdit& edit, std::stop_token stop) {
  const nlohmann::json answer =
      TRY(play_edit_request(client, edit, netkit::HttpMethod::Get, "/listings", {}, nullptr, stop));
  // An empty answer holds no listings.
  if (answer.is_null()) return std::vector<PlayListing>{};
  return TRY(read_answer<ListingsResponse>(answer)).listings;
}

bool delete_play_edit(const PlayClient& client, const PlayEdit& edit) {
  // This is a DELETE on the edit's own path. Any successful answer counts as deleted, whatever its
  // body.
  const auto answer = play_edit_request(client, edit, netkit::HttpMethod::Delete, "");
  if (answer) return true;
  quor_core::log::warn(kEditsLogTarget, "failed to delete Play edit; it will expire on its own",
                       {{"edit_id", edit.id}, {"error", answer.error().message()}});
  return false;
}

namespace {

// Details are read before listings, and either failure returns at once. With default "en-US" and
// listings "de-DE", "en-US", the languages are ["de-DE", "en-US"] and the title comes from the
// second. A default of "en-us" would give no title.
std::expected<PlayListingSummary, GoogleConsoleError> summarize_edit(const PlayClient& client,
                                                                     const PlayEdit& edit,
                                                                     std::stop_token stop) {
  const AppDetails details = TRY(get_play_edit_details(client, edit, stop));
  const std::vector<PlayListing> listings = TRY(list_play_edit_listings(client, edit, stop));
  PlayListingSummary summary{edit.package, {}, details.default_language, std::nullopt};
  for (const PlayListing& listing : listings) {
    summary.languages.push_back(listing.language);
  }
  if (details.default_language) {
    const auto match =
        std::ranges::find(listings, *details.default_language, &PlayListing::language);
    if (match != listings.end()) summary.title = match->title;
  }
  return summary;
}

}  // namespace

std::expected<PlayListingSummary, GoogleConsoleError> read_play_listing(const PlayClient& client,
                                                                        std::string_view package,
                                                                        std::stop_token stop) {
  const PlayEdit edit = TRY(insert_play_edit(client, package, stop));
  // The result is held, not unwrapped with TRY, so the delete below runs on both success and
  // failure. The delete's own result is ignored because its failure is already logged.
  auto summary = summarize_edit(client, edit, stop);
  delete_play_edit(client, edit);
  return summary;
}

std::expected<PlayListingSummary, GoogleConsoleError> test_google_console(const PlayClient& client,
                                                                          std::string_view package,
                                                                          std::stop_token stop) {
  // The token obtained here stays in the client's cache, so the edit calls that follow reuse it
  // while it is valid.
  TRY(fetch_play_access_token(client));
  return read_play_listing(client, package, std::move(stop));
}

}  // namespace console_google
