/*
 * Pulls an app's title, subtitle and description from product page HTML by reading it three ways,
 * each into a PageTexts. The first is the JSON of the script tagged "serialized-server-data", the
 * second is the JSON of the script tagged "software-application", and the third is the visible h1
 * and subtitle elements. Small optional-chaining helpers walk the JSON, and a missing key or a
 * wrong kind yields nothing rather than an error. parse_app_store_page then picks each text by its
 * own fixed precedence.
 */
#include "store-apple/product_page.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "quor-core/json/document.h"
#include "quor-core/json/parse.h"
#include "quor-core/text/utf8.h"
#include "store-apple/html.h"

namespace store_apple {
namespace {

namespace json = quor_core::json;
using Text = std::optional<std::string>;

// One source's texts. Each is absent when that source lacks it or has only blank text.
struct PageTexts {
  Text title;
  Text subtitle;
  Text description;
};

// The value under `key` of an object (the last of a repeated key, as a map
// would keep it); nothing for other values.
std::optional<json::ValueRef> member(json::ValueRef value, std::string_view key) {
  if (value.kind() != json::Kind::kObject) return std::nullopt;
  std::optional<json::ValueRef> found;
  for (const json::Entry entry : value.entries()) {
    if (entry.key.as_string() == key) found = entry.value;
  }
  return found;
}

// Follows the keys one level at a time, and a missing step ends the walk with nothing. With no
// keys, the value is returned as given.
std::optional<json::ValueRef> at(std::optional<json::ValueRef> value,
                                 std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) {
    if (!value) return std::nullopt;
    value = member(*value, key);
  }
  return value;
}

std::optional<std::string_view> string_at(std::optional<json::ValueRef> value,
                                          std::initializer_list<std::string_view> keys) {
  const auto found = at(value, keys);
  // A value of another kind, such as a numeric title, counts as absent.
  if (!found || found->kind() != json::Kind::kString) return std::nullopt;
  return found->as_string();
}

// Trimmed; blank counts as absent.
Text cleaned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = quor_core::utf8::trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// A missing script and unparsable JSON both give nothing, so a broken source only hands over to
// the next one.
std::optional<json::Document> script_json(std::string_view html, std::string_view marker) {
  const auto body = find_script_body(html, marker);
  if (!body) return std::nullopt;
  auto doc = json::parse(*body);
  if (!doc) return std::nullopt;
  return std::move(*doc);
}

// The element of the server data's list that describes `app_id`, else the
// first with a lockup title.
std::optional<json::ValueRef> chosen_lockup(json::ValueRef root, std::string_view app_id) {
  const auto data = member(root, "data");
  if (!data || data->kind() != json::Kind::kArray) return std::nullopt;
  for (const json::ValueRef element : data->elements()) {
    // adamId must be a JSON string equal to app_id; a numeric adamId never matches.
    if (string_at(element, {"data", "lockup", "adamId"}) == app_id) return element;
  }
  for (const json::ValueRef element : data->elements()) {
    // This fallback is used when no element names the app: the first element with a string title
    // is taken.
    if (string_at(element, {"data", "lockup", "title"})) return element;
  }
  return std::nullopt;
}

std::optional<std::string_view> first_paragraph(json::ValueRef element) {
  const auto items = at(element, {"data", "shelfMapping", "description", "items"});
  // Only the first item is read, and an empty list gives nothing.
  if (!items || items->kind() != json::Kind::kArray || items->size() == 0) return std::nullopt;
  return string_at(*items->elements().begin(), {"paragraph", "text"});
}

PageTexts server_data_texts(std::string_view html, std::string_view app_id) {
  const auto doc = script_json(html, "serialized-server-data");
  if (!doc) return {};
  const auto element = chosen_lockup(doc->root(), app_id);
  if (!element) return {};
  auto title = string_at(element, {"data", "lockup", "title"});
  // If the lockup has no title, the element's own data.title is used.
  if (!title) title = string_at(element, {"data", "title"});
  return {cleaned(title), cleaned(string_at(element, {"data", "lockup", "subtitle"})),
          cleaned(first_paragraph(*element))};
}

PageTexts json_ld_texts(std::string_view html) {
  const auto doc = script_json(html, "software-application");
  if (!doc) return {};
  // This source never supplies a subtitle.
  return {cleaned(string_at(doc->root(), {"name"})), std::nullopt,
          cleaned(string_at(doc->root(), {"description"}))};
}

PageTexts html_texts(std::string_view html) {
  // The visible HTML never supplies a description.
  return {extract_element_text(html, "<h1", "</h1>"),
          extract_element_text(html, "class=\"subtitle", "</p>"), std::nullopt};
}

// Moves the first non-empty text out of its source field, which leaves that field emptied.
Text first_of(std::initializer_list<Text*> candidates) {
  for (Text* candidate : candidates) {
    if (*candidate) return std::move(*candidate);
  }
  return std::nullopt;
}

}  // namespace

std::expected<quor_core::Listing, AppleStoreError> parse_app_store_page(std::string_view html,
                                                                        std::string_view app_id,
                                                                        std::string_view locale) {
  // All three sources are read up front, even when the first one already has every text.
  PageTexts server = server_data_texts(html, app_id);
  PageTexts json_ld = json_ld_texts(html);
  PageTexts visible = html_texts(html);
  quor_core::Listing listing;
  listing.locale = std::string(locale);
  listing.title = first_of({&server.title, &json_ld.title, &visible.title});
  if (!listing.title) {
    return std::unexpected(
        AppleStoreError::structure("public listing page", "no app name found in page"));
  }
  listing.subtitle = first_of({&server.subtitle, &visible.subtitle});
  // For the description, JSON-LD is preferred over server data, the reverse of the title's order.
  listing.description = first_of({&json_ld.description, &server.description});
  return listing;
}

}  // namespace store_apple
