#pragma once

// Edits of the Play Developer API: the draft of an app's store data that
// every read and change of a listing goes through, the records read from
// them, and the read of an app's current listing through an edit opened
// for that alone.
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "console-google/client.h"
#include "console-google/error.h"
#include "console-google/request.h"

namespace console_google {

// An open edit: the package as sent (trimmed) and the id the server gave.
struct PlayEdit {
  std::string package;
  std::string id;
};

struct AppDetails {
  std::optional<std::string> default_language;
  std::optional<std::string> contact_website;
  std::optional<std::string> contact_email;
  std::optional<std::string> contact_phone;
};

// One language's listing, with the API's keys.
struct PlayListing {
  std::string language;
  std::optional<std::string> title;
  std::optional<std::string> short_description;
  std::optional<std::string> full_description;
  std::optional<std::string> video;
};

struct PlayListingSummary {
  std::string package;
  std::vector<std::string> languages;  // in the server's order
  std::optional<std::string> default_language;
  // The title of the first listing in the default language, compared byte
  // for byte.
  std::optional<std::string> title;
};

// Dot-separated parts, each an ASCII letter then letters, digits and "_".
bool check_play_package_name(std::string_view name);
// 2 or 3 ASCII letters, then "-"-separated parts of 1 to 8 letters or digits.
bool check_play_language(std::string_view code);

// A 2xx answer read as one of the records above; a value that does not fit
// fails with UnexpectedResponse carrying the reader's message.
std::expected<AppDetails, GoogleConsoleError> read_app_details(const nlohmann::json& value);
std::expected<PlayListing, GoogleConsoleError> read_listing_answer(const nlohmann::json& value);

// POST applications/{package}/edits. A package name that is not well
// formed fails with InvalidInput before anything is sent; an id that is
// empty or holds anything but ASCII letters, digits, "-" and "_" fails
// with UnexpectedResponse "edit id missing or malformed".
std::expected<PlayEdit, GoogleConsoleError> insert_play_edit(const PlayClient& client,
                                                             std::string_view package,
                                                             std::stop_token stop = {});

// Sends to applications/{package}/edits/{id} followed by `suffix`.
std::expected<nlohmann::json, GoogleConsoleError> play_edit_request(
    const PlayClient& client, const PlayEdit& edit, netkit::HttpMethod method,
    std::string_view suffix, const QueryPairs& query = {}, const nlohmann::json* body = nullptr,
    std::stop_token stop = {});

std::expected<AppDetails, GoogleConsoleError> get_play_edit_details(const PlayClient& client,
                                                                    const PlayEdit& edit,
                                                                    std::stop_token stop = {});
std::expected<std::vector<PlayListing>, GoogleConsoleError> list_play_edit_listings(
    const PlayClient& client, const PlayEdit& edit, std::stop_token stop = {});

// Whether the edit was deleted. A failure is logged, never returned: the
// edit then expires on the server by itself. It takes no stop token: an
// edit is deleted after a stop too.
bool delete_play_edit(const PlayClient& client, const PlayEdit& edit);

// Opens an edit, reads its details and then its listings, and deletes it
// whatever they gave.
std::expected<PlayListingSummary, GoogleConsoleError> read_play_listing(const PlayClient& client,
                                                                        std::string_view package,
                                                                        std::stop_token stop = {});

// A token first (no edit is opened when there is none), then
// read_play_listing.
std::expected<PlayListingSummary, GoogleConsoleError> test_google_console(
    const PlayClient& client, std::string_view package, std::stop_token stop = {});

}  // namespace console_google
