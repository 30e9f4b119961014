#pragma once

// How tasks describe a listing, a market and measured phrases to the model,
// and the check every task applies to phrases coming back.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/prompt/pack.h"
#include "quor-core/markets.h"
#include "quor-core/metrics/listing.h"
#include "quor-core/vocab.h"

namespace ai::prompt {

// The short texts of one listing; a field the listing lacks is "".
struct ListingFieldTexts {
  std::string title;
  std::string subtitle;
  std::string keywords;
  std::string short_description;

  static ListingFieldTexts from_listing(const quor_core::Listing& listing);
};

// One line per short field of the store: "App name (5/30 chars): Notes".
std::string format_listing_fields(const ListingFieldTexts& texts, quor_core::Store store);

struct MarketContext {
  std::string country;  // lower case, as stored
  std::string language;
  bool english = false;

  static MarketContext from_market(const quor_core::MarketInfo& market);
};

// The market sentence of a prompt; the English-search flag alone picks the
// template.
std::string render_market_context(const PromptPack& pack, const MarketContext& market);

struct PhraseMetric {
  std::string phrase;
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;
  std::optional<std::uint8_t> popularity;
  std::optional<std::uint32_t> rank;

  friend bool operator==(const PhraseMetric&, const PhraseMetric&) = default;
};

// A bullet line per phrase with its measurements; "?" or "unranked" where
// one is missing.
std::string format_keyword_lines(std::span<const PhraseMetric> metrics);

// One problem text per empty phrase and per repeat of a phrase already
// seen, compared in normal form, in the order of the phrases.
std::vector<std::string> check_phrase_list(std::span<const std::string> phrases);

}  // namespace ai::prompt
