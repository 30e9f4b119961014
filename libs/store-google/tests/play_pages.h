#pragma once

// Builders of Play pages for tests. The data blocks are nested arrays read
// by position (up to index 95), so fixtures are built here, never typed.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace store_google::testing {

using nlohmann::json;

// Sets `value` at `path` below `root`, growing arrays with nulls on the way.
void put(json& root, std::initializer_list<std::size_t> path, json value);

// One AF_initDataCallback call per (key, data), in page markup.
std::string page_with_blocks(const std::vector<std::pair<std::string, json>>& blocks);

// What an app array or list item says; nullopt fields are left out.
struct App {
  App(std::string package, std::string name) : package(std::move(package)), name(std::move(name)) {}

  std::string package;
  std::string name;
  std::optional<std::string> short_description;  // HTML
  std::optional<std::string> description;        // HTML
  std::optional<std::string> developer;
  std::optional<std::string> icon_url;
  std::optional<std::string> genre;
  std::optional<json> rating;
  std::optional<json> rating_count;
  std::optional<json> installs;       // the number at A[13][1]
  std::optional<json> installs_text;  // the text at A[13][0]
};

// The app array of a details page or a primary card; the package at A[77][0].
json app_array(const App& app);
// An item of a search section's list.
json list_item(const App& app);

struct Section {
  Section(std::optional<App> primary, std::vector<App> items, std::string tag = "apps")
      : primary(std::move(primary)), items(std::move(items)), tag(std::move(tag)) {}

  std::optional<App> primary;
  std::vector<App> items;
  std::string tag;  // S[3][1][0][0]; "similar_apps..." marks similar apps
};

json search_data(const std::vector<Section>& sections);
std::string search_page(const std::vector<Section>& sections);

json details_data(const App& app);
std::string details_page(const App& app);

// A consent page: markup and scripts, no data block.
std::string consent_page();

}  // namespace store_google::testing
