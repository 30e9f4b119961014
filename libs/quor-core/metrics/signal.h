#pragma once

// Keyword volume and difficulty estimated from one page of store search
// results alone. Volume grows with the popularity of the apps that really
// match the phrase; difficulty with the median strength of the top ten apps,
// scaled by how strong apps of this market are next to the United States.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quor-core/app_summary.h"
#include "quor-core/text/generic_words.h"
#include "quor-core/vocab.h"

namespace quor_core {

// What the estimate needs of a stored search page: the phrase, the result
// ids and the result cards, in result order.
struct SerpView {
  std::string_view phrase;
  std::span<const std::string> result_ids;
  std::span<const AppSummary> top;
};

// Both present or both absent; each 0 to 100.
struct SerpEstimate {
  std::optional<std::uint8_t> volume;
  std::optional<std::uint8_t> difficulty;

  friend bool operator==(const SerpEstimate&, const SerpEstimate&) = default;
};

// `density` is the market's density (see density.h), clamped to
// [0.001, 1]; `store` selects the strength rule. A page that found nothing
// gives 0 and 0; a page with result ids but no cards gives no estimate.
// Only the phrase's words that are not `generic` decide which apps match.
SerpEstimate estimate_keyword_metrics(const SerpView& snapshot, double density, Store store,
                                      const GenericWords& generic);

}  // namespace quor_core
