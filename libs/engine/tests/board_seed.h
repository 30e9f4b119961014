#pragma once

// An engine with a seeded database for the board and term views: projects,
// keywords with their terms, stored search pages on chosen days, popularity
// scores and market densities, all written as the workflows store them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libs/engine/tests/engine_fixture.h"
#include "quor-core/app_summary.h"
#include "quor-core/vocab.h"
#include "storage/repos/keywords.h"

namespace engine::testing {

// A stored search page of the App Store.
struct Page {
  std::string phrase;
  std::string day;  // "YYYY-MM-DD"
  std::vector<std::string> result_ids = {};
  std::string country = "us";
  std::vector<quor_core::AppSummary> top = {};
  std::optional<std::uint8_t> volume = std::nullopt;
  std::optional<std::uint8_t> difficulty = std::nullopt;
  std::int64_t checked_at = 0;  // Unix milliseconds
};

class BoardSeed : public EngineTest {
 protected:
  // An App Store project of the app (none: a brainstorm) in these markets,
  // its main market "us".
  std::int64_t add_project(std::optional<std::string> app_id, std::vector<std::string> markets);
  // A keyword with one term per (country, phrase).
  std::int64_t add_keyword(std::int64_t project, const std::string& label,
                           quor_core::KeywordSection section,
                           std::vector<std::pair<std::string, std::string>> terms,
                           bool hidden = false);
  void add_page(const Page& page);
  void add_popularity(const std::string& country, const std::string& phrase,
                      quor_core::PopularitySource source, std::uint8_t score);
  void add_density(const std::string& country, const std::string& day,
                   std::optional<double> density);
  void set_last_checked(std::int64_t project, std::int64_t unix_millis);

  // The engine's UTC day moved by `offset` days, "YYYY-MM-DD".
  std::string day(int offset) const;
  // Cards with these ids and rating counts.
  static std::vector<quor_core::AppSummary> cards(
      const std::vector<std::pair<std::string, std::uint64_t>>& apps);
};

}  // namespace engine::testing
