#include "libs/engine/tests/app_store_answers.h"

#include <nlohmann/json.hpp>

namespace engine::testing {

using nlohmann::json;

std::string search_answer(const std::vector<std::string>& ids) {
  json results = json::array();
  json lockups = json::object();
  for (const std::string& id : ids) {
    results.push_back({{"id", id}});
    lockups[id] = {{"id", id},
                   {"name", "App " + id},
                   {"userRating", {{"value", 4.5}, {"ratingCount", 100 * id.size()}}}};
  }
  return json{{"pageData", {{"bubbles", {{{"name", "software"}, {"results", results}}}}}},
              {"storePlatformData", {{"native-search-lockup", {{"results", lockups}}}}}}
      .dump();
}

std::string focus_timer_lookup() {
  return R"({"resultCount": 1, "results": [{"trackId": 571800810,
    "trackName": "Focus Timer", "artistName": "Calm Labs",
    "artworkUrl100": "https://is1-ssl.mzstatic.com/image/focus/100x100bb.jpg",
    "trackViewUrl": "https://apps.apple.com/us/app/focus-timer/id571800810?uo=4",
    "primaryGenreName": "Productivity"}]})";
}

std::string focus_timer_page(std::string_view description) {
  std::string page = R"(<html><script id="serialized-server-data">{"data": [{"data": {"lockup":
      {"adamId": "571800810", "title": "Focus Timer", "subtitle": "Deep work"}}}]}</script>)";
  if (!description.empty()) {
    page +=
        R"(<script type="application/ld+json" id="software-application">{"name": "Focus Timer", "description": ")" +
        std::string(description) + R"("}</script>)";
  }
  return page + "</html>";
}

}  // namespace engine::testing
