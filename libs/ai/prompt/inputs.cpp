/*
 * Formats listings, markets and phrase measurements as prompt text, and checks phrase lists the
 * model returns. The store's own field list decides which short fields appear and in what order,
 * while the local helpers pick each field's label and text. Market text comes from the pack's two
 * market templates.
 */
#include "ai/prompt/inputs.h"

#include <fmt/format.h>

#include "ai/prompt/blocks.h"
#include "quor-core/metrics/lint.h"
#include "quor-core/text/ascii.h"
#include "quor-core/text/phrase.h"
#include "quor-core/text/utf8.h"

namespace ai::prompt {
namespace {

using quor_core::ListingField;
using quor_core::Store;

// Any field that is not title, subtitle or keywords is labelled as the short description; only the
// title label differs by store.
std::string_view short_field_label(ListingField field, Store store) {
  switch (field) {
    case ListingField::Title:
      return store == Store::Apple ? "App name" : "Title";
    case ListingField::Subtitle:
      return "Subtitle";
    case ListingField::Keywords:
      return "Keyword field";
    default:
      return "Short description";
  }
}

const std::string& short_field_text(const ListingFieldTexts& texts, ListingField field) {
  switch (field) {
    case ListingField::Title:
      return texts.title;
    case ListingField::Subtitle:
      return texts.subtitle;
    case ListingField::Keywords:
      return texts.keywords;
    default:
      return texts.short_description;
  }
}

// Description and promotional text are left out of the field lines.
bool is_short_field(ListingField field) {
  return field != ListingField::Description && field != ListingField::PromotionalText;
}

std::string metric_or_unknown(std::optional<std::uint8_t> value) {
  // std::to_string prints the byte as a number, not as a character.
  return value ? std::to_string(*value) : "?";
}

}  // namespace

ListingFieldTexts ListingFieldTexts::from_listing(const quor_core::Listing& listing) {
  return {listing.title.value_or(""), listing.subtitle.value_or(""), listing.keywords.value_or(""),
          listing.short_description.value_or("")};
}

std::string format_listing_fields(const ListingFieldTexts& texts, Store store) {
  std::string out;
  for (ListingField field : quor_core::store_listing_fields(store)) {
    if (!is_short_field(field)) continue;
    const std::string& text = short_field_text(texts, field);
    // A separator goes before each line but the first, so the text has no trailing line break.
    if (!out.empty()) out.push_back('\n');
    // For example, title "Notes" on Apple with a limit of 30 gives "App name (5/30 chars): Notes".
    out += fmt::format("{} ({}/{} chars): {}", short_field_label(field, store),
                       quor_core::utf8::count_chars(text), quor_core::field_limit(field), text);
  }
  return out;
}

MarketContext MarketContext::from_market(const quor_core::MarketInfo& market) {
  return {market.country, market.search_language, market.english_search};
}

std::string render_market_context(const PromptPack& pack, const MarketContext& market) {
  // Country codes are ASCII letters, so ASCII upper case is their full
  // upper case.
  std::string country = quor_core::ascii_upper(market.country);
  if (market.english) return pack.render("keywords.market.english", {{"country", country}});
  return pack.render("keywords.market.local",
                     {{"country", std::move(country)}, {"language", market.language}});
}

std::string format_keyword_lines(std::span<const PhraseMetric> metrics) {
  std::vector<std::string> lines;
  lines.reserve(metrics.size());
  for (const auto& m : metrics) {
    // Popularity is appended only when present. Phrase "notes" with volume 3 and nothing else
    // gives "notes | volume 3 | difficulty ? | rank unranked".
    std::string popularity = m.popularity ? fmt::format(", popularity {}", *m.popularity) : "";
    std::string rank = m.rank ? std::to_string(*m.rank) : "unranked";
    lines.push_back(fmt::format("{} | volume {} | difficulty {}{} | rank {}", m.phrase,
                                metric_or_unknown(m.volume), metric_or_unknown(m.difficulty),
                                popularity, rank));
  }
  return bullet_list(lines);
}

std::vector<std::string> check_phrase_list(std::span<const std::string> phrases) {
  std::vector<std::string> problems;
  std::vector<std::string> seen;
  for (const auto& phrase : phrases) {
    // Comparing normal forms makes two phrases that normalize alike count as a repeat.
    std::string normal = quor_core::normalize_phrase(phrase);
    if (normal.empty()) {
      problems.push_back("phrases: empty phrase");
    } else if (std::ranges::find(seen, normal) != seen.end()) {
      // Only the first occurrence enters seen, and each later one adds its own problem, so a
      // phrase given three times yields two problems.
      problems.push_back(fmt::format("phrases: \"{}\" appears more than once", normal));
    } else {
      seen.push_back(std::move(normal));
    }
  }
  return problems;
}

}  // namespace ai::prompt
