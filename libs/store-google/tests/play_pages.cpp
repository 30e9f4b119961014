/*
 * Builds Play page fixtures by writing values into nlohmann arrays at fixed index paths, then
 * wrapping them in AF_initDataCallback script calls. app_array and list_item put each present App
 * field where the parsers read it; search_data nests the sections under data[0][1], and
 * details_data puts the app array at data[1][2]. search_page and details_page each place a decoy
 * block (ds:1 or ds:3) before the real one, so the parsers have to choose by key or by shape.
 */
#include "libs/store-google/tests/play_pages.h"

namespace store_google::testing {

void put(json& root, std::initializer_list<std::size_t> path, json value) {
  json* node = &root;
  // nlohmann turns null into an array and pads arrays with nulls on index.
  for (const std::size_t index : path) node = &(*node)[index];
  *node = std::move(value);
}

std::string page_with_blocks(const std::vector<std::pair<std::string, json>>& blocks) {
  std::string page = "<!doctype html><html><head><title>Google Play</title></head><body>";
  for (const auto& [key, data] : blocks) {
    // The hash and sideChannel fields around data match the extractor's test inputs, so it has to
    // skip them.
    page += "<script nonce=\"n\">AF_initDataCallback({key: '" + key +
            "', hash: '1', data:" + data.dump() + ", sideChannel: {}});</script>";
  }
  return page + "</body></html>";
}

json app_array(const App& app) {
  json a = json::array();
  put(a, {0, 0}, app.name);
  // The parser reads the package here and otherwise falls back to the one asked for.
  put(a, {77, 0}, app.package);
  if (app.short_description) put(a, {73, 0, 1}, *app.short_description);
  if (app.description) put(a, {72, 0, 1}, *app.description);
  if (app.developer) put(a, {68, 0}, *app.developer);
  if (app.icon_url) put(a, {95, 0, 3, 2}, *app.icon_url);
  if (app.genre) put(a, {79, 0, 0, 0}, *app.genre);
  if (app.rating) put(a, {51, 0, 1}, *app.rating);
  if (app.rating_count) put(a, {51, 2, 1}, *app.rating_count);
  if (app.installs_text) put(a, {13, 0}, *app.installs_text);
  if (app.installs) put(a, {13, 1}, *app.installs);
  return a;
}

json list_item(const App& app) {
  json item = json::array();
  put(item, {0, 0, 0}, app.package);
  put(item, {0, 3}, app.name);
  if (app.developer) put(item, {0, 14}, *app.developer);
  if (app.icon_url) put(item, {0, 1, 3, 2}, *app.icon_url);
  if (app.genre) put(item, {0, 5}, *app.genre);
  if (app.rating) put(item, {0, 4, 1}, *app.rating);
  if (app.installs_text) put(item, {0, 15}, *app.installs_text);
  return item;
}

json search_data(const std::vector<Section>& sections) {
  json list = json::array();
  for (const Section& section : sections) {
    json s = json::array();
    put(s, {3, 0}, "section");
    // S[3][0] is filler; the tag at S[3][1][0][0] is what marks sections of similar apps.
    put(s, {3, 1, 0, 0}, section.tag);
    if (section.primary) {
      put(s, {23, 16, 2}, app_array(*section.primary));
      // The section also names the primary package, under key "12", so the parser can still find
      // it when the app array lacks one.
      put(s, {23, 16, 3},
          json::object({{"12", json::array({json::array({section.primary->package})})}}));
    }
    if (!section.items.empty()) {
      json items = json::array();
      for (const App& app : section.items) items.push_back(list_item(app));
      put(s, {22, 0}, items);
    }
    list.push_back(s);
  }
  json data = json::array();
  // The sections list sits at data[0][1], where the parser looks for it.
  put(data, {0, 1}, list);
  return data;
}

std::string search_page(const std::vector<Section>& sections) {
  return page_with_blocks({{"ds:1", {1, 2}}, {"ds:4", search_data(sections)}});
}

json details_data(const App& app) {
  json data = json::array();
  put(data, {1, 2}, app_array(app));
  return data;
}

std::string details_page(const App& app) {
  return page_with_blocks({{"ds:3", json::object()}, {"ds:5", details_data(app)}});
}

std::string consent_page() {
  // Scripts are present, but no AF_initDataCallback call, so extraction reports that no blocks
  // were found.
  return "<html><body><form action=\"https://consent.google.com/save\">"
         "<script>window.WIZ_global_data = {};</script>Before you continue</form></body></html>";
}

}  // namespace store_google::testing
