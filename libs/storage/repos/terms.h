#pragma once

// Terms: the search phrase of one keyword in one country (at most one per
// keyword and country), which is what rank checks look up. Every operation
// taking a country normalises it first and fails before touching the
// database when it is invalid.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quor-core/time.h"
#include "storage/connection.h"
#include "storage/enum_column.h"
#include "storage/error.h"
#include "storage/row.h"

namespace storage::repos {

enum class TermSource : std::uint8_t { Verbatim, Ai, Manual, Import };

struct Term {
  std::int64_t id = 0;
  std::int64_t keyword_id = 0;
  std::string country;
  std::string phrase;  // trimmed; compared ignoring ASCII case
  TermSource source = TermSource::Manual;
  quor_core::TimePoint created_at;  // of the first phrase for this keyword and country
  quor_core::TimePoint updated_at;
};

// One (country, phrase) pair a rank check looks up.
struct MarketPhrase {
  std::string country;
  std::string phrase;

  friend bool operator==(const MarketPhrase&, const MarketPhrase&) = default;
};

std::expected<Term, StorageError> map_term_row(const Row& row);

std::expected<std::optional<Term>, StorageError> get_keyword_term(Connection& conn,
                                                                  std::int64_t keyword_id,
                                                                  std::string_view country);
// Creates the term, or replaces phrase, source and updated_at of the
// existing one (same id and created_at).
std::expected<Term, StorageError> upsert_term(Connection& conn, std::int64_t keyword_id,
                                              std::string_view country, std::string_view phrase,
                                              TermSource source, quor_core::TimePoint now);
// Whether a row was deleted; a missing term is not an error.
std::expected<bool, StorageError> delete_term(Connection& conn, std::int64_t keyword_id,
                                              std::string_view country);
// Every term of the project's keywords, by keyword id, then country.
std::expected<std::vector<Term>, StorageError> list_project_terms(Connection& conn,
                                                                  std::int64_t project_id);
// The distinct pairs of the project's visible keywords in its markets, by
// country, then phrase ignoring ASCII case; phrases differing only in ASCII
// case count once.
std::expected<std::vector<MarketPhrase>, StorageError> list_project_market_phrases(
    Connection& conn, std::int64_t project_id);

}  // namespace storage::repos

namespace storage {

template <>
struct EnumColumn<repos::TermSource> : NamedEnum<EnumColumn<repos::TermSource>, repos::TermSource> {
  static constexpr std::string_view kName = "TermSource";
  static constexpr std::array<std::string_view, 4> kTexts = {"verbatim", "ai", "manual", "import"};
};

}  // namespace storage
